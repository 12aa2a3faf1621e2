/*
 * Implements the render command. renderCommand parses the arguments against kOptions, readSettings
 * turns them into Settings, and run checks that they agree, builds one PictureSpec from the
 * defaults, an optional rule file and the options, then writes a single picture, one picture per
 * code in a codes file, or one contact sheet. Each stage returns a Failure or nothing, and the
 * first Failure's status becomes the exit code.
 */
#include "headless/render_cli.h"

#include <atomic>
#include <optional>
#include <vector>

#include "engine/rule_code.h"
#include "files/format/file_bytes.h"
#include "files/format/output_file.h"
#include "files/format/rule_file.h"
#include "headless/codes_file.h"
#include "headless/colours.h"
#include "headless/contact_sheet.h"
#include "headless/parallel.h"
#include "headless/picture.h"
#include "headless/start_line.h"

namespace {

// Printed unchanged for --help. The defaults it states for seed, width and height are the ones
// Settings and run apply, so changing one means changing the text too.
constexpr const char* kUsage = R"(Usage: stratile-render [OPTIONS] -o FILE.png|FILE.bmp

Grows one picture of a four-state totalistic rule, or many with --codes.

Rule (one of; default the program's initial rule 0231123003):
  --rule DIGITS        ten digits 0-3, entry 0 first, as in the window title
  --code N             totalistic code 0-1048575, sum of entry[s] x 4^s
  --file X.RUL         a rule file: rule, colours, width, start line, upwards
                       (other options override what the file gives)
  --codes FILE         one code or ten-digit rule per line ('-': standard input);
                       one picture each, -o naming them with {code} or {rule},
                       or one contact sheet with --sheet
Start line:
  --start random       the program's own generator from --seed (default)
  --start single       one cell of state 1 in the middle
  --start PATTERN[:centre|:repeat]
                       digits 0-3 centred on state 0 (default) or repeated
  --seed S             generator seed 0-4294967295 (default 1, as at start-up)
Picture:
  --width N            cells in the line, 2-32767 (default 1024; 128 on a sheet)
  --height N           generations, one row each, 1-32767 (default 768; 96 on a sheet)
  --colours A,B,C,D    colours of states 0-3: palette index 0-15 or RRGGBB
                       (default 0,1,5,7: black, blue, magenta, white)
  --upwards            generation 0 at the bottom (--downwards: at the top)
  --scale K            each cell K x K pixels, 1-64 (default 1)
  --sheet COLUMNS      with --codes: one PNG of thumbnails, code under each
  --threads N          threads for --codes and for compressing a PNG
                       (default: all cores)
  -o, --output FILE    .png (two-bit indexed) or .bmp (the program's export format),
                       written whole or not at all; '-': a PNG to standard output
  -h, --help           this text

Exit status: 0 done, 1 a file could not be read or written or memory ran out,
2 bad arguments.
)";

// Each entry gives a long name, a short alias and whether the option takes a value. readSettings
// compares long names only.
const OptionSpec kOptions[] = {
    {"--rule", "", true},     {"--code", "", true},    {"--file", "", true},     {"--codes", "", true},
    {"--start", "", true},    {"--seed", "", true},    {"--width", "", true},    {"--height", "", true},
    {"--colours", "", true},  {"--upwards", "", false}, {"--downwards", "", false}, {"--scale", "", true},
    {"--sheet", "", true},    {"--threads", "", true}, {"--output", "-o", true}, {"--help", "-h", false},
};

// An empty optional means the option was not given, so run can tell a default from a chosen value,
// for example --width against a rule file's own line.
struct Settings {
    std::optional<RuleTable> rule;
    std::optional<std::string> ruleFrom;  // the option that gave the rule, for conflicts
    std::optional<std::string> ruleFile, codesFile, output;
    std::optional<StartSpec> start;
    uint32_t seed = 1;
    std::optional<int> width, height, sheetColumns;
    std::optional<ColourTable> colours;
    std::optional<bool> upwards;
    int scale = 1;
    int threads = defaultThreadCount();
    bool help = false;
};

std::optional<Failure> setRule(Settings& s, const std::string& option, std::optional<RuleTable> rule,
                               const std::string& value, const char* expected) {
    // A second rule source is refused even when it names the same rule, for example --rule
    // followed by --code.
    if (s.ruleFrom) return usageFailure(option + " and " + *s.ruleFrom + " both give the rule; give one");
    if (!rule) return usageFailure(option + " '" + value + "': " + expected);
    s.rule = rule;
    s.ruleFrom = option;
    return std::nullopt;
}

// Parses o.value as a whole number in [min, max] into *out. On failure *out is left alone, and the
// message names the option, its value and the range.
std::optional<Failure> number(const Option& o, int64_t min, int64_t max, int64_t* out) {
    const auto v = parseInteger(o.value, min, max);
    if (!v)
        return usageFailure(o.name + " '" + o.value + "' is not a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max));
    *out = *v;
    return std::nullopt;
}

// Options are applied in command-line order, so a later --seed, --width or --upwards/--downwards
// overrides an earlier one. The first bad value stops reading with its failure.
std::optional<Failure> readSettings(std::span<const Option> options, Settings& s) {
    for (const Option& o : options) {
        std::optional<Failure> f;
        int64_t n = 0;
        std::string why;
        if (o.name == "--help") {
            s.help = true;
        } else if (o.name == "--rule") {
            f = setRule(s, o.name, parseRuleDigits(o.value), o.value, "a rule is ten digits 0-3");
        } else if (o.name == "--code") {
            const auto code = parseRuleCode(o.value);
            // A code outside the range becomes an empty table here, so that setRule reports it
            // with the code's wording.
            f = setRule(s, o.name, code ? std::optional(ruleFromCode(*code)) : std::nullopt, o.value,
                        "a code is a whole number from 0 to 1048575");
        } else if (o.name == "--codes") {
            // A codes list counts as a rule source, so --codes cannot be combined with --rule or
            // --code in either order.
            if (s.ruleFrom) return usageFailure("--codes and " + *s.ruleFrom + " both give the rule; give one");
            s.codesFile = o.value;
            s.ruleFrom = o.name;
        } else if (o.name == "--file") {
            // --file does not claim ruleFrom. With --rule or --code as well, the file still
            // supplies colours, direction and line, while the option's rule wins in applyRuleFile.
            s.ruleFile = o.value;
        } else if (o.name == "--start") {
            s.start = parseStartSpec(o.value, &why);
            if (!s.start) return usageFailure("--start '" + o.value + "': " + why);
        } else if (o.name == "--seed") {
            // The assignment inside the condition keeps a parse failure in f for the check after
            // the chain and stores the value only when parsing worked.
            if (!(f = number(o, 0, 0xFFFFFFFF, &n))) s.seed = static_cast<uint32_t>(n);
        } else if (o.name == "--width") {
            if (!(f = number(o, 2, 32767, &n))) s.width = static_cast<int>(n);
        } else if (o.name == "--height") {
            if (!(f = number(o, 1, 32767, &n))) s.height = static_cast<int>(n);
        } else if (o.name == "--colours") {
            s.colours = parseColours(o.value, &why);
            if (!s.colours) return usageFailure(why);
        } else if (o.name == "--upwards" || o.name == "--downwards") {
            s.upwards = o.name == "--upwards";
        } else if (o.name == "--scale") {
            if (!(f = number(o, 1, 64, &n))) s.scale = static_cast<int>(n);
        } else if (o.name == "--sheet") {
            if (!(f = number(o, 1, 10000, &n))) s.sheetColumns = static_cast<int>(n);
        } else if (o.name == "--threads") {
            if (!(f = number(o, 1, 1024, &n))) s.threads = static_cast<int>(n);
        } else if (o.name == "--output") {
            s.output = o.value;
        }
        if (f) return f;
    }
    return std::nullopt;
}

// What a rule file gives, under what the options say.
std::optional<Failure> applyRuleFile(const Settings& s, PictureSpec& look, std::optional<RuleTable>& rule,
                                     int& fileWidth, bool& fileLine) {
    // Only the fields: copies padded to a block size read as they are.
    const FileBytes file = readFileStart(*s.ruleFile, kRuleFileMaxBytes);
    if (!file.ok) return fileFailure(file.message);
    const RuleFileRead read = parseRuleFile(file.bytes);
    if (!read.status.ok()) return fileFailure(*s.ruleFile + ": " + read.status.message);
    const RuleFileRecord& r = read.record;
    // The file's rule fills only an empty rule, so --rule and --code take precedence. With
    // --codes, each code replaces spec.rule later anyway.
    if (!rule) {
        RuleTable fromFile{};
        for (size_t i = 0; i < fromFile.size(); ++i) fromFile[i] = r.rule[i];
        rule = fromFile;
    }
    // Colours and direction come from the file here; run applies --colours and
    // --upwards/--downwards afterwards, so the options override these.
    look.colours = r.colours;
    look.upwards = r.drawUpwards;
    // The file's line width becomes the default width for a generated line when --start is given
    // without --width.
    fileWidth = static_cast<int>(r.cells.size());
    if (!s.start) {
        // Without --start the file's own cells are the line, and a --width would contradict them,
        // so the combination is refused rather than ignored.
        if (s.width) return usageFailure("--width does not apply to the start line of " + *s.ruleFile +
                                         "; give --start as well to grow another line");
        look.line.assign(r.cells.begin(), r.cells.end());
        fileLine = true;
    }
    return std::nullopt;
}

// Replaces each {code} with the decimal code and each {rule} with the rule's digits, copying every
// other character. For example, 'r{code}.png' with code 27 gives 'r27.png'.
std::string nameFor(const std::string& pattern, uint32_t code) {
    std::string name;
    for (size_t i = 0; i < pattern.size();) {
        // Near the end of the pattern, compare looks at fewer than six characters and so cannot
        // match, which leaves a trailing fragment such as '{cod' copied literally.
        if (pattern.compare(i, 6, "{code}") == 0) {
            name += std::to_string(code);
            i += 6;
        } else if (pattern.compare(i, 6, "{rule}") == 0) {
            name += digitsFromRule(ruleFromCode(code));
            i += 6;
        } else {
            name += pattern[i++];
        }
    }
    return name;
}

// One file per rule, on all threads; the first failure in list order is
// the one reported.
std::optional<Failure> renderEach(const std::vector<uint32_t>& codes, const PictureSpec& look,
                                  const std::string& pattern, int threads) {
    // One slot per code, so the failure reported is the first in list order, not the first in
    // time.
    std::vector<std::optional<Failure>> failures(codes.size());
    std::atomic<bool> stop{false};
    forEachIndex(codes.size(), threads, [&](size_t i) {
        // Once any file fails, items not yet started are skipped; those already running still
        // finish.
        if (stop.load(std::memory_order_relaxed)) return;
        PictureSpec spec = look;
        spec.rule = ruleFromCode(codes[i]);
        // Called with the default single thread: the parallelism here is across files, not within
        // one PNG.
        failures[i] = renderPictureFile(spec, nameFor(pattern, codes[i]));
        if (failures[i]) stop = true;
    });
    for (auto& f : failures)
        if (f) return f;
    return std::nullopt;
}

std::optional<Failure> run(const Settings& s, std::ostream& out) {
    // The output checks come before any file is read, so bad arguments fail fast with the usage
    // status.
    if (!s.output) return usageFailure("no output file: give -o FILE.png or -o FILE.bmp");
    if (s.output->empty()) return usageFailure("-o '': give a file name, or '-' for standard output");
    if (s.sheetColumns && !s.codesFile) return usageFailure("--sheet needs --codes");
    const bool sheet = s.sheetColumns.has_value();
    const bool each = s.codesFile && !sheet;
    const bool standardOutput = *s.output == "-";
    // Without a placeholder every rule would be written to the same file name, each rename
    // replacing the last.
    if (each && s.output->find("{code}") == std::string::npos && s.output->find("{rule}") == std::string::npos)
        return usageFailure("with --codes, -o needs {code} or {rule} in the name so that every rule gets its own file");
    // '-' skips this check because standard output always receives a PNG.
    if (!standardOutput && !formatFromName(*s.output))
        return usageFailure("cannot tell the format of '" + *s.output + "': name it .png or .bmp");
    if (sheet && !standardOutput && formatFromName(*s.output) != PictureFormat::Png)
        return usageFailure("a contact sheet is written as PNG: name it .png, not '" + *s.output + "'");

    PictureSpec look;
    look.colours = initialColours();
    std::optional<RuleTable> rule = s.rule;
    // The default width for a generated line: 128 on a sheet, 1024 otherwise, replaced by the rule
    // file's width when a file is given.
    int width = sheet ? 128 : 1024;
    bool fileLine = false;
    if (s.ruleFile)
        if (auto f = applyRuleFile(s, look, rule, width, fileLine)) return f;
    // Applied after the rule file so that the options override what it gave.
    if (s.colours) look.colours = *s.colours;
    if (s.upwards) look.upwards = *s.upwards;
    look.scale = s.scale;
    look.height = s.height.value_or(sheet ? 96 : 768);
    // The width is --width if given, otherwise the file's line width, otherwise the default above;
    // a line taken from the file is kept as it is.
    if (!fileLine) look.line = makeStartLine(s.start.value_or(StartSpec{}), s.width.value_or(width), s.seed);
    // The rule comes from --rule or --code, then the file, then the AutomatonState default.
    look.rule = rule.value_or(AutomatonState{}.ruleTable);

    std::vector<uint32_t> codes;
    if (s.codesFile) {
        if (auto f = readCodesFile(*s.codesFile, &codes)) return f;
        // An empty list is refused rather than producing no output.
        if (codes.empty()) return fileFailure(*s.codesFile + " holds no rules");
    }
    // Standard output has no temporary file or rename, so the size limits are checked here;
    // renderPictureFile and writeSheetFile do their own checks for files.
    if (standardOutput) {
        StreamSink sink(out);
        bool written = false;
        if (sheet) {
            const SheetSpec spec{codes, look, *s.sheetColumns};
            if (auto problem = sheetLimitProblem(spec)) return usageFailure(*problem);
            written = writeSheet(spec, s.threads, sink);
        } else {
            if (auto problem = pictureLimitProblem(look, PictureFormat::Png)) return usageFailure(*problem);
            written = writePicturePng(look, sink, {s.threads});
        }
        if (!written) return fileFailure("cannot write to standard output: " + sink.reason());
        return std::nullopt;
    }
    // Without --codes, a single picture is written; with --codes it is one file per code, or
    // otherwise a sheet.
    if (!s.codesFile) return renderPictureFile(look, *s.output, s.threads);
    if (!sheet) return renderEach(codes, look, *s.output, s.threads);
    SheetSpec spec{codes, look, *s.sheetColumns};
    return writeSheetFile(spec, *s.output, s.threads);
}

}  // namespace

// Returns 0 on success, otherwise the failure's status, after printing its message to err.
int renderCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::vector<Option> options;
    Settings settings;
    std::optional<Failure> failure = parseOptions(args, kOptions, &options);
    if (!failure) failure = readSettings(options, settings);
    // --help is honoured only when every option parsed and read cleanly, so a bad option alongside
    // --help still reports the error.
    if (!failure && settings.help) {
        out << kUsage;
        return 0;
    }
    // The run goes through runOrOutOfMemory, whose Failure is handled like any other.
    if (!failure) failure = runOrOutOfMemory([&] { return run(settings, out); });
    if (!failure) return 0;
    err << "stratile-render: " << failure->message << "\n";
    // The hint about --help is added only for usage failures, not for file errors.
    if (failure->status == kExitUsage) err << "Try 'stratile-render --help' for more information.\n";
    return failure->status;
}
