// The rules the run has had, oldest first, for Back and Forward. Every way a
// rule changes (start-up, a new run, a preset, Open, Rule code, the atlas, the
// walks) records the new rule through recordRule or takeRule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/automaton.h"

constexpr size_t kRuleHistoryLength = 1000;

struct RuleHistory {
    std::vector<uint32_t> codes;  // rule codes, oldest first, at most kRuleHistoryLength
    size_t at = 0;                // the entry of the rule in use
};
extern RuleHistory ruleHistory;

// The rule table in use is the newest visit, after the entry in use; what lay
// ahead of that entry (rules gone Back from) is dropped, and beyond
// kRuleHistoryLength entries the oldest. Nothing happens while the rule is
// the entry in use. Back and Forward are greyed in the menu where they lead
// nowhere.
void recordRule();
// A rule taken as the Rule code dialog's OK takes it: the title of form 1,
// the run again from its first line; recorded.
void takeRule(const RuleTable& rule);
// Back (-1) or Forward (+1): the entry before or after the one in use, taken
// as takeRule takes a rule but without a new entry. False, and nothing
// changes, where there is none.
bool stepRuleHistory(int direction);
// Back and Forward in the menu, greyed where they lead nowhere.
void showHistoryState();
void resetRuleHistory();
