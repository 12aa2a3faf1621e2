// Every kind of place a file may be written to, and what each must be left
// as: one table for the output module, the window's saves and exports and
// both headless programs. Cases that only an ordinary user can meet (root
// may write anywhere) are skipped for root.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

struct WriteResult {
    bool ok = false;
    std::string message;  // what the writer told, when it failed
};

// Writes the writer's one output to `path`. `fails` says whether the case
// expects a failure, for writers whose questions are answered by a script.
using OutputWriter = std::function<WriteResult(const std::string& path, bool fails)>;

inline std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Everything a FIFO receives until finish(), read on a thread of its own.
// Its reading end is open before any writer comes, so a writer that will
// not wait for a reader finds one.
class FifoReader {
public:
    explicit FifoReader(const fs::path& fifo) {
        read_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        hold_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // no end of file before finish()
        ::fcntl(read_, F_SETFL, 0);
        thread_ = std::thread([this] {
            char chunk[1 << 16];
            for (ssize_t n; (n = ::read(read_, chunk, sizeof chunk)) > 0;) bytes_.insert(bytes_.end(), chunk, chunk + n);
        });
    }
    ~FifoReader() { finish(); }
    std::vector<uint8_t> finish() {
        if (thread_.joinable()) {
            ::close(hold_);
            thread_.join();
            ::close(read_);
        }
        return bytes_;
    }

private:
    int read_ = -1, hold_ = -1;
    std::thread thread_;
    std::vector<uint8_t> bytes_;
};

inline bool contains(const std::string& text, const std::string& part, bool anyCase = false) {
    if (!anyCase) return text.find(part) != std::string::npos;
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// Runs `write` at every kind of target in `folder` (made afresh for each),
// names ending in `extension`, and checks what each one leaves there.
inline void checkOutputTargets(const fs::path& folder, const std::string& extension, const OutputWriter& write) {
    const mode_t umaskBefore = ::umask(022);
    const bool root = ::geteuid() == 0;
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    auto fresh = [&] {
        fs::remove_all(folder);
        fs::create_directories(folder);
    };
    auto put = [](const fs::path& p, const std::vector<uint8_t>& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    auto modeOf = [](const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    auto named = [&](const std::string& stem) { return folder / (stem + extension); };

    // A new file: the bytes every case that writes must give.
    fresh();
    const WriteResult first = write(named("plain").string(), false);
    ASSERT_TRUE(first.ok) << first.message;
    const std::vector<uint8_t> reference = bytesOf(named("plain"));
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(modeOf(named("plain")), 0644u) << "a new file's mode is 0666 less the umask";
    EXPECT_EQ(names(), std::vector<std::string>{"plain" + extension});

    struct Case {
        std::string name;
        std::function<bool(std::string& target)> setUp;  // false: not for this user
        bool fails;
        std::string says;  // part of a failure's message besides the file's name
        std::function<void(const WriteResult&)> check;
        std::vector<std::string> left;  // the folder's names afterwards
    };
    const std::string longName = std::string(NAME_MAX - extension.size(), 'n') + extension;
    const std::vector<Case> cases = {
        {"a file of mode 0600 and another owner",
         [&](std::string& t) {
             t = named("private");
             put(t, old);
             ::chmod(t.c_str(), 0600);
             if (root) {
                 EXPECT_EQ(::chown(t.c_str(), 4321, 4321), 0);
             }
             return true;
         },
         false, "",
         [&](const WriteResult&) {
             EXPECT_EQ(bytesOf(named("private")), reference);
             EXPECT_EQ(modeOf(named("private")), 0600u);
             struct stat st {};
             ::stat(named("private").c_str(), &st);
             EXPECT_EQ(st.st_uid, root ? 4321u : ::geteuid());
         },
         {"private" + extension}},
        {"a symbolic link",
         [&](std::string& t) {
             put(named("real"), old);
             ::chmod(named("real").c_str(), 0640);
             fs::create_symlink("real" + extension, named("link"));
             t = named("link");
             return true;
         },
         false, "",
         [&](const WriteResult&) {
             EXPECT_TRUE(fs::is_symlink(named("link")));
             EXPECT_EQ(fs::read_symlink(named("link")), "real" + extension);
             EXPECT_EQ(bytesOf(named("real")), reference);
             EXPECT_EQ(modeOf(named("real")), 0640u);
         },
         {"link" + extension, "real" + extension}},
        {"a link to a file not there yet",
         [&](std::string& t) {
             fs::create_symlink("made" + extension, named("ahead"));
             t = named("ahead");
             return true;
         },
         false, "",
         [&](const WriteResult&) {
             EXPECT_TRUE(fs::is_symlink(named("ahead")));
             EXPECT_EQ(bytesOf(named("made")), reference);
         },
         {"ahead" + extension, "made" + extension}},
        {"a name of the longest length, new",
         [&](std::string& t) {
             t = longName;  // relative: the window's name buffers hold 255 bytes
             return true;
         },
         false, "", [&](const WriteResult&) { EXPECT_EQ(bytesOf(folder / longName), reference); }, {longName}},
        {"a name of the longest length, replaced",
         [&](std::string& t) {
             put(folder / longName, old);
             t = longName;
             return true;
         },
         false, "", [&](const WriteResult&) { EXPECT_EQ(bytesOf(folder / longName), reference); }, {longName}},
        {"a directory",
         [&](std::string& t) {
             fs::create_directory(named("dir"));
             put(named("dir") / "inside", old);
             t = named("dir");
             return true;
         },
         true, "is a directory",
         [&](const WriteResult&) {
             EXPECT_TRUE(fs::is_directory(named("dir")));
             EXPECT_EQ(bytesOf(named("dir") / "inside"), old);
         },
         {"dir" + extension}},
        {"a folder that does not exist",
         [&](std::string& t) {
             t = (folder / "missing" / ("x" + extension)).string();
             return true;
         },
         true, "No such file or directory", [](const WriteResult&) {}, {}},
        {"a full file system",
         [&](std::string& t) {
             t = named("full");
             put(t, old);
             return true;
         },
         true, "File too large", [&](const WriteResult&) { EXPECT_EQ(bytesOf(named("full")), old); },
         {"full" + extension}},
        {"a protected file",
         [&](std::string& t) {
             t = named("locked");
             put(t, old);
             ::chmod(t.c_str(), 0444);
             return !root;
         },
         true, "Permission denied", [&](const WriteResult&) { EXPECT_EQ(bytesOf(named("locked")), old); },
         {"locked" + extension}},
        {"a folder that may not be written",
         [&](std::string& t) {
             fs::create_directory(folder / "shut");
             ::chmod((folder / "shut").c_str(), 0555);
             t = (folder / "shut" / ("x" + extension)).string();
             return !root;
         },
         true, "Permission denied", [&](const WriteResult&) { EXPECT_TRUE(fs::is_empty(folder / "shut")); },
         {"shut"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        std::string target;
        if (!c.setUp(target)) continue;
        const fs::path cwd = fs::current_path();
        fs::current_path(folder);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        void (*signalBefore)(int) = SIG_DFL;
        if (c.says == "File too large") {
            signalBefore = ::signal(SIGXFSZ, SIG_IGN);
            rlimit small = limit;
            small.rlim_cur = std::max<rlim_t>(1, reference.size() / 2);
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        const WriteResult r = write(target, c.fails);
        if (c.says == "File too large") {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, signalBefore);
        }
        fs::current_path(cwd);
        EXPECT_EQ(r.ok, !c.fails) << r.message;
        if (c.fails) {
            EXPECT_TRUE(contains(r.message, target)) << r.message;
            EXPECT_TRUE(contains(r.message, c.says, true)) << r.message;
        }
        c.check(r);
        EXPECT_EQ(names(), c.left) << "nothing but the target, no temporary file";
        ::chmod((folder / "shut").c_str(), 0755);
    }

    // Devices and FIFOs are written where they are, never replaced.
    fresh();
    const fs::path fifo = named("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    {
        FifoReader reader(fifo);
        const WriteResult r = write(fifo.string(), false);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(reader.finish(), reference);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A device of our own, the same as /dev/null, where the system lets us make one.
    const fs::path device = named("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const WriteResult r = write(device.string(), false);
        EXPECT_TRUE(r.ok) << r.message;
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
    }
    EXPECT_EQ(names().size(), fs::exists(device) ? 2u : 1u);
    fs::remove_all(folder);
    ::umask(umaskBefore);
}

}  // namespace testsupport
