// What each program says, and with which exit status, when its arguments or
// files are wrong.
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "files/format/rule_file.h"
#include "headless/codes_file.h"
#include "headless_fixture.h"

namespace {

using namespace headlesstest;

// Adds nothing to HeadlessTest: each test here uses the fixture's own empty folder through dir and
// path().
class Arguments : public HeadlessTest {};

// One refused invocation: its arguments, the exit status expected, and a fragment that must appear
// somewhere in stderr.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of what stderr says
};

// Status 2 is expected for arguments that are wrong in themselves. Status 1 is expected for valid
// arguments whose files cannot be opened, read or created, as with missing.rul, folder,
// hostile.txt, bad.rul, badcodes.txt, empty.txt or a path under a folder that does not exist.
TEST_F(Arguments, RenderRefusesBadArgumentsWithStatusTwoAndNamesTheProblem) {
    const std::string out = path("a.png");
    // The list only builds path strings; the files several cases name are written after it, and
    // every one exists before the loop runs.
    const std::vector<Case> cases = {
        {{"--frobnicate", "-o", out}, 2, "unknown option '--frobnicate'"},
        {{"--rule"}, 2, "--rule needs a value"},
        {{"--upwards=1", "-o", out}, 2, "--upwards takes no value"},
        {{"stray", "-o", out}, 2, "unexpected argument 'stray'"},
        {{"--rule", "023112300", "-o", out}, 2, "a rule is ten digits 0-3"},
        {{"--rule", "0231123004", "-o", out}, 2, "a rule is ten digits 0-3"},
        {{"--code", "1048576", "-o", out}, 2, "from 0 to 1048575"},
        {{"--rule", "0231123003", "--code", "5", "-o", out}, 2, "--code and --rule both give the rule"},
        {{"--code", "5", "--codes", "x", "-o", out}, 2, "--codes and --code both give the rule"},
        {{"--rule", "0231123003"}, 2, "no output file"},
        {{"-o", ""}, 2, "-o '': give a file name, or '-' for standard output"},
        {{"-o", path("a.gif")}, 2, "name it .png or .bmp"},
        {{"--width", "1", "-o", out}, 2, "--width '1' is not a whole number from 2 to 32767"},
        {{"--width", "32768", "-o", out}, 2, "--width '32768'"},
        {{"--height", "0", "-o", out}, 2, "--height '0'"},
        {{"--scale", "65", "-o", out}, 2, "--scale '65'"},
        {{"--seed", "4294967296", "-o", out}, 2, "--seed '4294967296'"},
        {{"--colours", "0,1,5", "-o", out}, 2, "four colours"},
        {{"--colours", "0,1,5,16", "-o", out}, 2, "colour '16' is neither"},
        {{"--colours", "0,1,5,GG0000", "-o", out}, 2, "colour 'GG0000'"},
        {{"--start", "0124", "-o", out}, 2, "invalid cell value '4'"},
        {{"--start", "01 2", "-o", out}, 2, "invalid cell value ' '"},
        {{"--start", "012:sideways", "-o", out}, 2, "unknown start-line mode 'sideways'"},
        {{"--start", ":repeat", "-o", out}, 2, "an empty start pattern cannot be repeated"},
        {{"--sheet", "4", "-o", out}, 2, "--sheet needs --codes"},
        {{"--codes", path("c.txt"), "-o", out}, 2, "needs {code} or {rule}"},
        {{"--codes", path("c.txt"), "--sheet", "4", "-o", path("s.bmp")}, 2, "a contact sheet is written as PNG"},
        {{"--width", "20000", "--scale", "2", "-o", path("a.bmp")}, 2, "a bitmap is at most 32767 pixels"},
        {{"--file", path("good.rul"), "--width", "300", "-o", out}, 2, "--width does not apply"},
        {{"--file", path("missing.rul"), "-o", out}, 1,
         "cannot open " + path("missing.rul") + ": No such file or directory"},
        {{"--file", path("folder"), "-o", out}, 1, path("folder") + " is a directory"},
        {{"--codes", path("folder"), "-o", path("{code}.png")}, 1, path("folder") + " is a directory"},
        // Bytes from a file reach the terminal escaped: no escape sequence retitles it.
        {{"--codes", path("hostile.txt"), "-o", path("{code}.png")}, 1,
         path("hostile.txt") + ":1: '\\x1B]0;owned\\x07\\xC3\\xA9' is neither"},
        {{"--file", path("bad.rul"), "-o", out}, 1, path("bad.rul") + ": this is not a rule file"},
        {{"--codes", path("badcodes.txt"), "-o", path("{code}.png")}, 1, path("badcodes.txt") + ":3: '12x'"},
        {{"--codes", path("empty.txt"), "--sheet", "2", "-o", out}, 1, "holds no rules"},
        {{"-o", path("no/such/folder/a.png")}, 1, "cannot create " + path("no/such/folder/a.png")},
    };
    // good.rul is a real serialised rule file with eight cells of 1, so the "--width does not
    // apply" case fails on the option clash and not on the file.
    RuleFileRecord record;
    record.cells.assign(8, 1);
    const RuleFileBytes good = serialiseRuleFile(record);
    writeFile(dir / "good.rul", std::string(good.bytes.begin(), good.bytes.end()));
    // bad.rul holds bytes that do not make a rule file, so opening it succeeds and reading it
    // fails with status 1.
    writeFile(dir / "bad.rul", "XX\0\0");
    writeFile(dir / "badcodes.txt", "801144\n# a comment\n12x\n");
    // Only a blank line and a comment, so the list read from it has no rules and the sheet is
    // refused.
    writeFile(dir / "empty.txt", "\n# nothing\n");
    // A terminal escape sequence followed by two non-ASCII bytes; the expected message shows them
    // all as \x escapes.
    writeFile(dir / "hostile.txt", "\x1B]0;owned\x07\xC3\xA9\n");
    // A directory where a file is expected, for the "is a directory" cases of both --file and
    // --codes.
    std::filesystem::create_directory(dir / "folder");
    // Each case runs in-process, and a refused run must write nothing to standard output.
    for (const Case& c : cases) {
        const Outcome o = render(c.args);
        EXPECT_EQ(o.status, c.status) << c.message;
        EXPECT_TRUE(o.err.starts_with("stratile-render: ")) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        // The hint to --help appears exactly when the status is 2: usage errors point to the help,
        // file errors do not.
        EXPECT_EQ(o.err.find("--help") != std::string::npos, c.status == 2) << o.err;
        EXPECT_TRUE(o.out.empty());
        // Whatever file bytes were echoed, no raw ESC byte may reach stderr.
        EXPECT_EQ(o.err.find('\x1B'), std::string::npos);
    }
    // Nothing was written by any of them, not even a temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(entry.path().extension() == ".rul" || entry.path().extension() == ".txt" ||
                    entry.path().filename() == "folder")
            << entry.path();
}

// The same status rule for the survey, here without the --help check. 0/3 and 4/3 are both
// refused, so the shard index runs from 1 to N; --max-period with the widest width is refused for
// its memory before any work.
TEST_F(Arguments, SurveyRefusesBadArgumentsWithStatusTwoAndNamesTheProblem) {
    const std::vector<Case> cases = {
        {{"--codes", "5-"}, 2, "--codes '5-' is not A-B or N"},
        {{"--codes", "9-3"}, 2, "runs backwards"},
        {{"--codes", "0-1048576"}, 2, "--codes '0-1048576'"},
        {{"--shard", "0/3"}, 2, "--shard '0/3' is not I/N"},
        {{"--shard", "4/3"}, 2, "--shard '4/3'"},
        {{"--shard", "2"}, 2, "--shard '2'"},
        {{"--width", "1"}, 2, "--width '1'"},
        {{"--generations", "0"}, 2, "--generations '0'"},
        {{"--threads", "0"}, 2, "--threads '0'"},
        {{"--max-period", "1000000", "--width", "32767"}, 2, "at most 256 MiB"},
        {{"-o", ""}, 2, "-o '': give a file name, or '-' for standard output"},
        {{"--verbose"}, 2, "unknown option '--verbose'"},
        {{"--codes", "0-3", "-o", path("no/such/folder/s.csv")}, 1,
         "cannot create " + path("no/such/folder/s.csv") + ": No such file or directory"},
        {{"--codes", "0-3", "-o", dir.string()}, 1, dir.string() + " is a directory"},
    };
    for (const Case& c : cases) {
        const Outcome o = survey(c.args);
        EXPECT_EQ(o.status, c.status) << c.message;
        EXPECT_TRUE(o.err.starts_with("stratile-survey: ")) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

// `text` on standard input while `run` runs.
template <typename Run>
void withStandardInput(const std::string& text, Run&& run) {
    // ends[0] is the read end, ends[1] the write end.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The whole text goes into the pipe before run() starts, so it must fit the pipe's buffer;
    // closing the write end then gives the reader end-of-file after it.
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    // The real standard input is kept so it can be put back after run(); ends[0] is closed once fd
    // 0 holds a copy of it.
    const int saved = ::dup(0);
    ::dup2(ends[0], 0);
    ::close(ends[0]);
    run();
    ::dup2(saved, 0);
    ::close(saved);
}

// A limit equal to the list's size reads it, and one byte less refuses it with a message naming
// its source, whether a file or "-" for standard input.
TEST_F(Arguments, AListOfCodesHasOneSizeLimitFromAFileOrFromStandardInput) {
    const std::string list = "801144\n0\n12\n";  // 12 bytes
    writeFile(dir / "codes.txt", list);
    // Shadows the outer Case inside this test.
    struct Case {
        size_t limit;
        bool fromStandardInput;
        std::string message;  // empty: read
    };
    const Case cases[] = {
        {12, false, ""},
        {11, false, path("codes.txt") + " is larger than 11 bytes"},
        {12, true, ""},
        {11, true, "standard input is larger than 11 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> codes;
        std::optional<Failure> f;
        if (c.fromStandardInput)
            withStandardInput(list, [&] { f = readCodesFile("-", &codes, c.limit); });
        else
            f = readCodesFile(path("codes.txt"), &codes, c.limit);
        EXPECT_EQ(f ? f->message : "", c.message);
        // A refused list leaves codes empty rather than half read; a read one gives all three
        // codes in file order.
        EXPECT_EQ(codes, c.message.empty() ? (std::vector<uint32_t>{801144, 0, 12}) : std::vector<uint32_t>{});
    }
}

// Old rule files padded to a block size give their fields, however large.
TEST_F(Arguments, APaddedRuleFileIsReadForItsFieldsAlone) {
    // Eight cells of 2, written once plain and once padded to 2 << 20 = 2,097,152 bytes with 0x1A.
    RuleFileRecord record;
    record.cells.assign(8, 2);
    const RuleFileBytes good = serialiseRuleFile(record);
    std::string padded(good.bytes.begin(), good.bytes.end());
    writeFile(dir / "plain.rul", padded);
    padded.resize(2 << 20, '\x1A');
    writeFile(dir / "padded.rul", padded);
    ASSERT_EQ(render({"--file", path("plain.rul"), "--height", "8", "-o", path("plain.png")}).status, 0);
    const Outcome o = render({"--file", path("padded.rul"), "--height", "8", "-o", path("padded.png")});
    ASSERT_EQ(o.status, 0) << o.err;
    // The padding must change nothing: both pictures are compared byte for byte.
    EXPECT_EQ(fileBytes(dir / "padded.png"), fileBytes(dir / "plain.png"));
}

// Help goes to standard output with status 0, and the survey also takes -h; every listed option
// must appear in its text.
TEST_F(Arguments, HelpDescribesEveryOptionAndSucceeds) {
    const Outcome r = render({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--rule", "--code", "--file", "--codes", "--start", "--seed", "--width", "--height",
                               "--colours", "--upwards", "--scale", "--sheet", "--threads", "--output"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    const Outcome s = survey({"-h"});
    EXPECT_EQ(s.status, 0);
    for (const char* option : {"--codes", "--quiescent", "--width", "--generations", "--seed", "--threads", "--shard",
                               "--window", "--max-period", "--header", "--output"})
        EXPECT_NE(s.out.find(option), std::string::npos) << option;
}

}  // namespace
