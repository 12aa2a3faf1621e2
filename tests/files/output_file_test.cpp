/*
 * Tests OutputFile, which writes through a temporary and replaces the target on commit, once with
 * unnamed and once with named temporaries. Each parameterised case gets a fresh folder named after
 * the process and the case, and names() lists what is left in it. The cases check that an
 * uncommitted file leaves the target and folder as they were and that a commit keeps bytes
 * rewritten after a seek. They also check that replaced files' descriptors close and that a signal
 * mid-write leaves no temporary. Protected targets must be refused with a message, hidden
 * temporary names must fit NAME_MAX, and /proc descriptor paths must be written in place.
 */
#include "files/format/output_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <iterator>
#include <thread>

#include "tests/support/output_targets.h"

namespace {

namespace fs = std::filesystem;
using testsupport::bytesOf;

const std::string kBytes = "STRATILE wrote this\n";

class Output : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Parameterised names contain '/', which would split the folder path, so it is replaced to
        // keep one folder per case.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() / ("stratile-output-" + std::to_string(::getpid()) + "-" + name);
        // Clearing first removes anything left by an earlier run that stopped before TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The parameter true selects an unnamed temporary; false selects a named one that shows in
        // the folder while writing.
        options.unnamedTemporary = GetParam();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
    OutputOptions options;
};

// Run as root here and, for the cases only an ordinary user meets, again as
// nobody (files_tests.OutputTable.AsNobody).
TEST(OutputTable, EveryKindOfTargetIsWrittenWholeOrLeftAsItWas) {
    const fs::path dir = fs::temp_directory_path() / ("stratile-output-table-" + std::to_string(::getpid()));
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        OutputOptions options;
        options.unnamedTemporary = unnamed;
        // The write counts only if open, write and commit all succeed; the && chain stops at the
        // first failure, and out.message() says why.
        testsupport::checkOutputTargets(dir, ".out", [&](const std::string& path, bool) {
            OutputFile out;
            const bool ok = out.open(path, options) && out.write(kBytes.data(), kBytes.size()) && out.commit();
            return testsupport::WriteResult{ok, out.message()};
        });
    }
}

TEST_P(Output, AFileNotCommittedLeavesTheTargetAsItWasAndNoTemporary) {
    std::ofstream(dir / "a.png") << "good";
    {
        OutputFile out;
        ASSERT_TRUE(out.open((dir / "a.png").string(), options));
        ASSERT_TRUE(out.write("half", 4));
        // Mid-write the folder holds only a.png with an unnamed temporary, or a.png plus the named
        // temporary.
        EXPECT_EQ(names().size(), GetParam() ? 1u : 2u);  // a named temporary shows meanwhile
    }
    // Leaving the block destroys out without a commit, and that must discard the four bytes
    // written.
    EXPECT_EQ(bytesOf(dir / "a.png"), (std::vector<uint8_t>{'g', 'o', 'o', 'd'}));
    EXPECT_EQ(names(), std::vector<std::string>{"a.png"});
}

TEST_P(Output, ACommitReplacesTheFileWithWhatWasWrittenAndSought) {
    std::ofstream(dir / "a.bmp") << "old contents";
    OutputFile out;
    ASSERT_TRUE(out.open((dir / "a.bmp").string(), options));
    EXPECT_TRUE(out.seekable());
    ASSERT_TRUE(out.write("abcdef", 6));
    // Seeking to 2 and writing XY overwrites c and d, so the result shows that seek moves within
    // what was written rather than appending.
    ASSERT_TRUE(out.seek(2));
    ASSERT_TRUE(out.write("XY", 2));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(bytesOf(dir / "a.bmp"), (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'e', 'f'}));
    EXPECT_EQ(names(), std::vector<std::string>{"a.bmp"});
}

// The file replaced is let go of on a worker thread: soon, and for good.
// Only descriptors of this case's folder count: the cases before it may
// still be closing theirs on the same threads.
TEST_P(Output, AReplacedFileLeavesNoDescriptorOpen) {
    // Made canonical so it matches the resolved paths that the links in /proc/self/fd read back
    // as.
    const std::string here = fs::canonical(dir).string() + "/";
    const auto heldHere = [&] {
        int held = 0;
        for (const auto& link : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = fs::read_symlink(link.path(), error).string();
            // A descriptor that closes between listing and reading gives an error and is not
            // counted.
            held += !error && target.starts_with(here);
        }
        return held;
    };
    std::ofstream(dir / "a.bmp") << "old contents";
    // Three replacements in a row, each of which leaves an old file to be let go of.
    for (int i = 0; i < 3; ++i) {
        OutputFile out;
        ASSERT_TRUE(out.open((dir / "a.bmp").string(), options));
        ASSERT_TRUE(out.write("new", 3));
        ASSERT_TRUE(out.commit());
    }
    // Polls up to 500 times at 10 ms, five seconds in all, since the closing happens on another
    // thread.
    for (int wait = 0; wait < 500 && heldHere() != 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(heldHere(), 0);
    EXPECT_EQ(bytesOf(dir / "a.bmp"), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

// The child is ended by the signal mid-write, as a user's kill would.
TEST_P(Output, AProcessEndedByASignalLeavesNoTemporaryBehind) {
    std::ofstream(dir / "kept.csv") << "old";
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The signal is raised in a forked child, so it ends only that process and the test can
        // inspect the folder afterwards.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Whatever started the tests may have left the signal ignored
            // (a script's background job ignores SIGINT), and an ignored
            // signal stays ignored.
            ::signal(signal, SIG_DFL);
            // Comes after the reset to the default action, so the reset cannot replace whatever
            // this sets up for the signal.
            removeTemporariesOnSignals();
            OutputFile out;
            // Exit codes 3 to 5 show which step went wrong; 5 means raise returned.
            if (!out.open((dir / "kept.csv").string(), options) || !out.write("new", 3)) ::_exit(3);
            if (!GetParam() && fs::directory_iterator(dir) == fs::directory_iterator()) ::_exit(4);
            ::raise(signal);
            ::_exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have died of the signal rather than exited; an exit status shows which
        // step failed instead.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        // After the child's death only kept.csv may remain, still holding its old bytes.
        EXPECT_EQ(names(), std::vector<std::string>{"kept.csv"});
        EXPECT_EQ(bytesOf(dir / "kept.csv"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, Output, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// Root may write anywhere: under root these run as nobody in the entry
// files_tests.WriteProtection.AsNobody.
TEST(WriteProtection, AProtectedFileOrFolderIsRefusedAndTheFileLeftAsItWas) {
    // Root is not bound by permission bits, so none of these refusals could happen under it.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere: files_tests.WriteProtection.AsNobody runs this";
    struct Case {
        const char* what;
        fs::perms file, folder;
        bool exists;
    };
    const Case cases[] = {
        {"read-only file", fs::perms(0444), fs::perms(0755), true},
        {"read-only file in a read-only folder", fs::perms(0444), fs::perms(0555), true},
        {"writable file in a read-only folder", fs::perms(0644), fs::perms(0555), true},
        {"new file in a read-only folder", fs::perms(0644), fs::perms(0555), false},
    };
    // mkdtemp overwrites the six X's in place with a unique suffix, which is why pattern is a
    // mutable string.
    std::string pattern = (fs::temp_directory_path() / "stratile-protected-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern, target = dir / "kept.RUL";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is made writable first so that the previous case's target can be removed and
        // recreated.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove(target);
        if (c.exists) {
            std::ofstream(target) << "old contents";
            fs::permissions(target, c.file);
        }
        fs::permissions(dir, c.folder);
        for (bool unnamed : {true, false}) {
            OutputOptions options;
            options.unnamedTemporary = unnamed;
            OutputFile out;
            // Each case is tried with both kinds of temporary; whichever step refuses, the message
            // must read "cannot create" with the target's path.
            const bool written = out.open(target.string(), options) && out.write("new", 3) && out.commit();
            EXPECT_FALSE(written);
            EXPECT_EQ(out.reason(), "Permission denied");
            EXPECT_EQ(out.message(), "cannot create " + target.string() + ": Permission denied");
        }
        // The target must still exist or still be absent, keeping its bytes and its mode.
        EXPECT_EQ(fs::exists(target), c.exists);
        if (c.exists) {
            EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
            EXPECT_EQ(fs::status(target).permissions(), c.file);
        }
        // Only the target, if there was one, may be in the folder afterwards.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), c.exists ? 1 : 0)
            << "no temporary left";
    }
    // Owner permissions are restored so that remove_all can delete the folder's contents.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
}

TEST(OutputNames, AHiddenTemporaryNameFitsTheLongestNameAndEndsBetweenCharacters) {
    struct Case {
        std::string name, hidden;
    };
    // A NAME_MAX-byte name keeps only NAME_MAX-8 bytes once wrapped: 1 for the dot, NAME_MAX-8 for
    // the name and 7 for the suffix add up to NAME_MAX.
    const std::string longest(NAME_MAX, 'a');
    // "é" is two bytes: a cut never falls between them.
    std::string accented = std::string(NAME_MAX - 9, 'b') + "\xC3\xA9" + "cd";
    // The accented name is NAME_MAX-5 bytes, so it is 3 bytes too long once wrapped. Cutting 3
    // bytes would split é, so é goes along with cd, leaving NAME_MAX-9 b's.
    const Case cases[] = {
        {"a.png", ".a.png.XXXXXX"},
        {longest, "." + std::string(NAME_MAX - 8, 'a') + ".XXXXXX"},
        {accented, "." + std::string(NAME_MAX - 9, 'b') + ".XXXXXX"},
    };
    for (const Case& c : cases) {
        const std::string hidden = temporaryNameFor(c.name, "XXXXXX");
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_LE(hidden.size(), size_t{NAME_MAX});
    }
}

// /dev/stdout and the like lead into /proc: what they name is written where it is.
TEST(OutputNames, AProcessesOpenFileIsWrittenInPlace) {
    // The write end of the pipe is reached through its /proc/self/fd path, the way /dev/stdout
    // leads to a descriptor.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        OutputFile out;
        ASSERT_TRUE(out.open("/proc/self/fd/" + std::to_string(ends[1])));
        // direct() reports that the target is written in place, with no temporary.
        EXPECT_TRUE(out.direct());
        EXPECT_FALSE(out.seekable());
        ASSERT_TRUE(out.write("piped", 5));
        ASSERT_TRUE(out.commit());
    }
    ::close(ends[1]);
    // Zero-filled, so the five bytes read are followed by a terminator for the string comparison.
    char got[8] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), 5);
    EXPECT_EQ(std::string(got), "piped");
    ::close(ends[0]);
}

}  // namespace
