/*
 * Reads the stratile-survey options into Settings, checks them, and runs the survey into `out` or
 * a named file. surveyCommand goes through parseOptions and readSettings, then either prints the
 * usage or runs the survey through runOrOutOfMemory. The message of any Failure goes to `err`, and
 * its status becomes the exit status. readSettings also caps the thread count so that the
 * cycle-search lines of all threads fit kHistoryBudgetBytes.
 */
#include "headless/survey_cli.h"

#include <optional>
#include <vector>

#include "engine/rule_code.h"
#include "files/format/output_file.h"
#include "headless/parallel.h"
#include "headless/start_line.h"
#include "headless/survey_run.h"

namespace {

constexpr const char* kUsage = R"(Usage: stratile-survey [OPTIONS]

Grows every rule of a range from one random start line and writes a CSV line
of statistics and a class per rule, in code order.

  --codes A-B          codes A to B, both included, or a single code N
                       (default 0-1048575, every rule)
  --quiescent          only rules with entry 0 = 0 (code a multiple of 4)
  --width N            cells in the line, 2-32767 (default 256)
  --generations N      steps grown, 1-1000000 (default 256)
  --seed S             seed of the program's generator for the start line,
                       0-4294967295 (default 1, as at start-up)
  --window N           last rows whose disorder and defects are measured (default 64)
  --max-period N       longest cycle looked for, 1-1000000 (default 256)
  --threads N          threads (default: all cores)
  --shard I/N          only the I-th of N equal consecutive parts, I = 1..N;
                       the parts' outputs in order are the whole survey
  --header, --no-header
                       the CSV header line; by default written by unsharded
                       runs and shard 1 only, so shards concatenate cleanly
  -o, --output FILE    write the CSV to FILE ('-' or none: standard output);
                       a file is written whole or not at all
  -h, --help           this text

Columns: code, rule, density0-3 (at the end), uniform_at, cycle_at, period,
shift, entropy, activity, input_entropy, input_entropy_sd, complexity (0-100),
class (uniform, periodic, disordered or complex). Rules that may be complex
are grown again on a ring twice as wide for twice the generations. Exit status:
0 done, 1 the output could not be written or memory ran out, 2 bad arguments.
)";

// The third field is true for exactly the options that the usage text shows taking a value.
const OptionSpec kOptions[] = {
    {"--codes", "", true},       {"--quiescent", "", false}, {"--width", "", true},   {"--generations", "", true},
    {"--seed", "", true},        {"--window", "", true},     {"--max-period", "", true}, {"--threads", "", true},
    {"--shard", "", true},       {"--header", "", false},    {"--no-header", "", false}, {"--output", "-o", true},
    {"--help", "-h", false},
};

// Lines kept for the cycle search, by all threads together: a thread that
// would take the budget past this is not started.
constexpr int64_t kHistoryBudgetBytes = int64_t{256} << 20;

// header and output stay empty when their options are absent: run then picks the header by shard
// and writes to `out`.
struct Settings {
    SurveySelection selection;
    SurveyParams params;
    uint32_t seed = 1;
    int threads = defaultThreadCount();
    std::optional<bool> header;
    std::optional<std::string> output;
    bool help = false;
};

// *out is written only on success; otherwise the Failure names the option, its text and the
// allowed range.
std::optional<Failure> number(const Option& o, int64_t min, int64_t max, int64_t* out) {
    const auto v = parseInteger(o.value, min, max);
    if (!v)
        return usageFailure(o.name + " '" + o.value + "' is not a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max));
    *out = *v;
    return std::nullopt;
}

std::optional<Failure> parseRange(const std::string& text, SurveySelection& s) {
    const size_t dash = text.find('-');
    // Without a dash, substr(0, npos) is the whole text and `last` repeats `first`, so "5" means
    // 5-5; a leading dash leaves the first part empty, and parseRuleCode refuses it.
    const auto first = parseRuleCode(text.substr(0, dash));
    const auto last = dash == std::string::npos ? first : parseRuleCode(text.substr(dash + 1));
    if (!first || !last) return usageFailure("--codes '" + text + "' is not A-B or N with codes 0 to 1048575");
    if (*first > *last) return usageFailure("--codes '" + text + "' runs backwards: give the smaller code first");
    s.first = *first;
    s.last = *last;
    return std::nullopt;
}

std::optional<Failure> parseShard(const std::string& text, SurveySelection& s) {
    const size_t slash = text.find('/');
    const auto count = slash == std::string::npos ? std::nullopt : parseInteger(text.substr(slash + 1), 1, 1000000);
    // The count is parsed first because it bounds the index: "3/2" fails, and so does a text with
    // no slash.
    const auto index = count ? parseInteger(text.substr(0, slash), 1, *count) : std::nullopt;
    if (!index) return usageFailure("--shard '" + text + "' is not I/N with 1 <= I <= N");
    s.shard = static_cast<int>(*index);
    s.shards = static_cast<int>(*count);
    return std::nullopt;
}

std::optional<Failure> readSettings(std::span<const Option> options, Settings& s) {
    for (const Option& o : options) {
        std::optional<Failure> f;
        int64_t n = 0;
        // Each option only overwrites its own field, so a later option wins over an earlier one;
        // the first bad value ends the loop.
        if (o.name == "--help") s.help = true;
        else if (o.name == "--codes") f = parseRange(o.value, s.selection);
        else if (o.name == "--quiescent") s.selection.quiescent = true;
        else if (o.name == "--shard") f = parseShard(o.value, s.selection);
        else if (o.name == "--header" || o.name == "--no-header") s.header = o.name == "--header";
        else if (o.name == "--output") s.output = o.value;
        else if (o.name == "--width") { if (!(f = number(o, 2, 32767, &n))) s.params.width = int(n); }
        else if (o.name == "--generations") { if (!(f = number(o, 1, 1000000, &n))) s.params.generations = int(n); }
        else if (o.name == "--window") { if (!(f = number(o, 1, 1000000, &n))) s.params.window = int(n); }
        else if (o.name == "--max-period") { if (!(f = number(o, 1, 1000000, &n))) s.params.maxPeriod = int(n); }
        else if (o.name == "--seed") { if (!(f = number(o, 0, 0xFFFFFFFF, &n))) s.seed = uint32_t(n); }
        else if (o.name == "--threads") { if (!(f = number(o, 1, 1024, &n))) s.threads = int(n); }
        if (f) return f;
    }
    if (s.output && s.output->empty()) return usageFailure("-o '': give a file name, or '-' for standard output");
    // Each thread keeps maxPeriod + 1 lines of `width` two-byte cells: at width 256 and max period
    // 256 that is 257 · 256 · 2 = 131584 bytes.
    const int64_t history = (int64_t{s.params.maxPeriod} + 1) * s.params.width * 2;
    if (history > kHistoryBudgetBytes)
        return usageFailure("--max-period " + std::to_string(s.params.maxPeriod) + " at width " +
                            std::to_string(s.params.width) + " would keep " + std::to_string(history >> 20) +
                            " MiB of lines for the cycle search; at most 256 MiB");
    // As many threads as there are histories that fit the budget: 268435456 / 131584 = 2040 at
    // those values, so the cap matters only at large widths or periods.
    s.threads = static_cast<int>(std::min<int64_t>(s.threads, kHistoryBudgetBytes / history));
    return std::nullopt;
}

std::optional<Failure> run(const Settings& s, std::ostream& out) {
    // The file first: a folder that is not there is told before the work.
    OutputFile file;
    // '-' and a missing -o both mean `out`; only a real name goes through OutputFile, which is
    // committed after the last line.
    const bool toFile = s.output && *s.output != "-";
    if (toFile && !file.open(*s.output)) return fileFailure(file.message());
    const std::vector<uint32_t> codes = selectedCodes(s.selection);
    const std::vector<int16_t> start = randomLine(s.params.width, s.seed);
    // The probe is drawn from the same seed, at kProbeScale times the width.
    const std::vector<int16_t> probe = randomLine(s.params.width * kProbeScale, s.seed);
    // An unsharded run is shard 1 of 1, so by default it writes the header too.
    const bool header = s.header.value_or(s.selection.shard == 1);
    if (!toFile) {
        StreamSink sink(out);
        if (!runSurvey(codes, s.params, start, probe, s.threads, header, sink))
            return fileFailure("cannot write to standard output: " + sink.reason());
        return std::nullopt;
    }
    if (!runSurvey(codes, s.params, start, probe, s.threads, header, file) || !file.commit())
        return fileFailure(file.message());
    return std::nullopt;
}

}  // namespace

int surveyCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::vector<Option> options;
    Settings settings;
    std::optional<Failure> failure = parseOptions(args, kOptions, &options);
    // A bad option or value fails before --help is looked at.
    if (!failure) failure = readSettings(options, settings);
    if (!failure && settings.help) {
        out << kUsage;
        return 0;
    }
    if (!failure) failure = runOrOutOfMemory([&] { return run(settings, out); });
    if (!failure) return 0;
    err << "stratile-survey: " << failure->message << "\n";
    // Only usage failures get the --help hint; file failures print just their message.
    if (failure->status == kExitUsage) err << "Try 'stratile-survey --help' for more information.\n";
    return failure->status;
}
