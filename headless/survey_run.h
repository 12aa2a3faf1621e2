// A survey over a range of rules: which rules, which share of them this run
// does (--shard), the threads, and the CSV it writes in code order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/survey_stats.h"
#include "files/format/byte_sink.h"
#include "headless/cli_args.h"

struct SurveySelection {
    uint32_t first = 0, last = 1048575;  // codes, both included
    bool quiescent = false;              // only rules with entry 0 = 0
    int shard = 1, shards = 1;           // the shard-th of `shards` equal consecutive parts
};

// The codes of the selection, in increasing order; part I of N holds the
// positions [(I-1)M/N, IM/N) of the M selected codes, so the parts in order
// are the whole.
std::vector<uint32_t> selectedCodes(const SurveySelection& s);

extern const char* const kSurveyHeader;
// One CSV line (with its newline) for a rule.
std::string surveyCsvLine(const RuleStats& s);

// Surveys `codes` on `threads` threads and writes one line per rule, in
// the order of `codes`, to `out` as the results come in; the header first
// when asked. False when a write failed. The probe's line as RuleSurveyor
// takes it.
bool runSurvey(const std::vector<uint32_t>& codes, const SurveyParams& params, const std::vector<int16_t>& startLine,
               const std::vector<int16_t>& probeLine, int threads, bool header, ByteSink& out);
