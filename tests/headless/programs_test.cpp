// The programs themselves, started as a user starts them: standard output
// checked to its end, devices written where they are, a kill mid-write, and
// memory that runs out.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "headless_fixture.h"

namespace {

using namespace headlesstest;
namespace fs = std::filesystem;

struct Ran {
    int status = -1;  // the exit status, or minus the signal that ended it
    std::string out, err;
};

struct Start {
    std::string in = "/dev/null", out;  // out empty: captured
    std::optional<rlim_t> addressSpace;
};

Start toOutput(std::string out) {
    Start s;
    s.out = std::move(out);
    return s;
}

Start withinMemory(rlim_t bytes) {
    Start s;
    s.addressSpace = bytes;
    return s;
}

// Starts `program` with `args`; `during(pid)`, when given, runs while it does.
Ran runProgram(const std::string& program, const std::vector<std::string>& args, const Start& start,
               const fs::path& scratch, const std::function<void(pid_t)>& during = {}) {
    const std::string out = start.out.empty() ? (scratch / "stdout").string() : start.out;
    const std::string err = (scratch / "stderr").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open(start.in.c_str(), O_RDONLY);
        // A given output (a device) is only opened, never made.
        const int o = start.out.empty() ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                        : ::open(out.c_str(), O_WRONLY);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
        if (start.addressSpace) {
            const rlimit limit{*start.addressSpace, *start.addressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(121);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(122);
    }
    Ran run;
    if (child < 0) return run;
    if (during) during(child);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    const auto text = [](const fs::path& p) {
        const auto b = fileBytes(p);
        return std::string(b.begin(), b.end());
    };
    if (start.out.empty()) run.out = text(out);
    run.err = text(err);
    return run;
}

class Programs : public HeadlessTest {
protected:
    Ran render(const std::vector<std::string>& args, const Start& start = {}) {
        return runProgram(STRATILE_RENDER, args, start, dir);
    }
    Ran survey(const std::vector<std::string>& args, const Start& start = {}) {
        return runProgram(STRATILE_SURVEY, args, start, dir);
    }
};

TEST_F(Programs, AWriteThatFailsOnStandardOutputIsToldWithStatusOne) {
    Ran r = survey({"--codes", "0-3"}, toOutput("/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "stratile-survey: cannot write to standard output: No space left on device\n");
    r = render({"--width", "64", "--height", "8", "-o", "-"}, toOutput("/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "stratile-render: cannot write to standard output: No space left on device\n");

    // What does reach it is what a file gets.
    ASSERT_EQ(render({"--width", "64", "--height", "8", "-o", path("a.png")}).status, 0);
    r = render({"--width", "64", "--height", "8", "-o", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::vector<uint8_t>(r.out.begin(), r.out.end()), fileBytes(dir / "a.png"));
}

TEST_F(Programs, ADeviceIsWrittenWhereItIsAndStaysADevice) {
    // First a device of our own where we may make one (as root): only when it
    // comes through whole is the system's /dev/null trusted to the program.
    // Nobody else could replace /dev/null anyway.
    const fs::path own = dir / "null";
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    ASSERT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is no device: the system is broken, nothing written to it";
    std::vector<fs::path> targets = {"/dev/null"};
    if (::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.insert(targets.begin(), own);
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target);
        const Ran r = render({"--width", "64", "--height", "32", "-o", target.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        ASSERT_TRUE(S_ISCHR(st.st_mode));
        ASSERT_EQ(st.st_rdev, makedev(1, 3));
    }
}

// Killed while it writes, the program leaves the folder as it found it.
TEST_F(Programs, AKillMidWriteLeavesTheFolderAsItWas) {
    writeFile(dir / "results.csv", "old results\n");
    // Every rule, each quick: the first bytes come at once, the end only after seconds.
    const std::vector<std::string> args = {"--width", "16", "--generations", "16", "--window", "8",
                                           "--max-period", "16", "-o", path("results.csv")};
    const Ran r = runProgram(STRATILE_SURVEY, args, {}, dir, [&](pid_t child) {
        // Wait until the program holds a file in the folder with bytes in it.
        for (bool writing = false; !writing;) {
            if (::waitpid(child, nullptr, WNOHANG) != 0) return;  // ended on its own: the checks below fail
            const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
            std::error_code error;
            for (const auto& fd : fs::directory_iterator(fds, error)) {
                if (std::stoi(fd.path().filename().string()) <= 2) continue;  // standard input and output
                const fs::path to = fs::read_symlink(fd.path(), error);
                struct stat st {};
                if (!error && to.string().starts_with(dir.string() + "/") && ::stat(fd.path().c_str(), &st) == 0 &&
                    st.st_size > 0)
                    writing = true;
            }
            ::usleep(1000);
        }
        ::kill(child, SIGTERM);
    });
    EXPECT_EQ(r.status, -SIGTERM) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"results.csv", "stderr", "stdout"}));
    const auto kept = fileBytes(dir / "results.csv");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old results\n");
}

// An address-space limit stands in for a machine without the memory.
TEST_F(Programs, MemoryThatRunsOutIsToldAndTheSurveyKeepsToOneBudget) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not live within an address-space limit";
#endif
    struct Case {
        const char* program;
        std::vector<std::string> args;
        rlim_t limit;
        int status;
    };
    // 140 MB of lines for the cycle search: one thread's worth within the
    // budget, so two would not fit the limit.
    const std::vector<std::string> longCycles = {"--codes", "0-127", "--width", "1000", "--generations", "4",
                                                 "--window", "2", "--max-period", "70000", "--threads", "64"};
    const Case cases[] = {
        {STRATILE_SURVEY, longCycles, rlim_t{230} << 20, 0},
        {STRATILE_SURVEY, longCycles, rlim_t{100} << 20, 1},
        {STRATILE_RENDER, {"--width", "32767", "--height", "32767", "--upwards", "-o", "-"}, rlim_t{100} << 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " within " + std::to_string(c.limit >> 20) + " MiB");
        const Ran r = runProgram(c.program, c.args, withinMemory(c.limit), dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 1) {
            EXPECT_NE(r.err.find(": out of memory"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
