// Files by handle: only regular files open, and nothing waits in open().
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win16.h"

namespace {

namespace fs = std::filesystem;

TEST(Files, OnlyRegularFilesOpenAndAFifoOrDeviceIsRefusedAtOnce) {
    char pattern[] = "/tmp/stratile-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "plain.RUL") << "RU";
    ASSERT_EQ(mkfifo((dir / "pipe.RUL").c_str(), 0600), 0);
    // Held open for writing, so that an open() that waited for a writer
    // would come back (and fail the test) instead of hanging it.
    const int writer = ::open((dir / "pipe.RUL").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    fs::create_directory(dir / "folder.RUL");

    struct Case {
        fs::path path;
        int error;  // 0: opens
    };
    for (const Case& c : {Case{dir / "plain.RUL", 0}, Case{dir / "pipe.RUL", ENXIO}, Case{dir / "folder.RUL", EISDIR},
                          Case{"/dev/zero", ENXIO}, Case{dir / "missing.RUL", ENOENT}}) {
        SCOPED_TRACE(c.path);
        errno = 0;
        const HFILE file = _lopen(c.path.c_str(), OF_READ);
        if (c.error == 0) {
            ASSERT_NE(file, HFILE_ERROR);
            char bytes[4] = {};
            EXPECT_EQ(_lread(file, bytes, sizeof bytes), 2u);
            EXPECT_EQ(std::string(bytes), "RU");
            EXPECT_EQ(_lclose(file), 0);
        } else {
            EXPECT_EQ(file, HFILE_ERROR);
            EXPECT_EQ(errno, c.error);
        }
    }
    ::close(writer);
    fs::remove_all(dir);
}

}  // namespace
