/*
 * Tests two readers, one that takes a whole file up to a limit and one that takes a file's start.
 * Every seed in the fuzz corpus must read and parse as a rule file. A file over the limit, a
 * directory and a missing path are refused with messages that name the path. A FIFO is read as a
 * stream up to the limit, and notARegularFile describes each kind of path that is not a regular
 * file.
 */
#include "files/format/file_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "files/format/rule_file.h"

namespace {

namespace fs = std::filesystem;

// The fuzzer starts from these; a seed that no longer parses would leave it
// exploring only the refusals.
TEST(FileBytes, SeedCorpusFilesAreWholeRuleFiles) {
    int files = 0;
    // The source-directory macro joins the literal at compile time, so the corpus is found in the
    // source tree wherever the tests run.
    for (const auto& entry : fs::directory_iterator(STRATILE_SOURCE_DIR "/fuzz/corpus")) {
        const FileBytes file = readWholeFile(entry.path().string(), 1 << 16);
        ASSERT_TRUE(file.ok) << file.message;
        const RuleFileRead read = parseRuleFile(file.bytes);
        EXPECT_TRUE(read.status.ok()) << entry.path() << ": " << read.status.message;
        ++files;
    }
    // At least three seeds must exist, so a corpus that is empty does not pass with nothing
    // checked.
    EXPECT_GE(files, 3);
}

TEST(FileBytes, FilesAreReadUpToTheirLimitAndRefusalsNameTheFile) {
    // The process id keeps simultaneous runs from sharing one folder.
    const fs::path dir = fs::temp_directory_path() / ("stratile-file-bytes-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder");
    const std::string file = (dir / "a.bin").string(), folder = (dir / "folder").string();
    std::ofstream(file, std::ios::binary) << "RU0123456789";
    struct Case {
        FileBytes read;
        std::string bytes, message;  // message empty: read
    };
    // The file holds exactly 12 bytes. readWholeFile refuses a file larger than its limit, while
    // readFileStart returns the first bytes up to it: a limit of 11 fails, but a start of 4 gives
    // RU01.
    const Case cases[] = {
        {readWholeFile(file, 12), "RU0123456789", ""},
        {readWholeFile(file, 11), "", file + " is larger than 11 bytes"},
        {readFileStart(file, 4), "RU01", ""},
        {readFileStart(file, 100), "RU0123456789", ""},
        {readWholeFile(folder, 100), "", folder + " is a directory"},
        {readFileStart(folder, 100), "", folder + " is a directory"},
        {readWholeFile("/nonexistent/x.RUL", 100), "", "cannot open /nonexistent/x.RUL: No such file or directory"},
    };
    for (const Case& c : cases) {
        // ok must hold exactly when no message is expected, and a refusal returns no bytes.
        EXPECT_EQ(c.read.ok, c.message.empty()) << c.read.message;
        EXPECT_EQ(c.read.message, c.message);
        EXPECT_EQ(std::string(c.read.bytes.begin(), c.read.bytes.end()), c.bytes);
    }

    // A FIFO is a stream: read as far as the limit, as `--codes <(...)` needs.
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO blocks until both ends are open, so the writer runs on its own thread and the
    // read ends when that writer's stream closes.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << "801144\n0\n"; });
    const FileBytes streamed = readWholeFile(fifo, 100);
    writer.join();
    EXPECT_TRUE(streamed.ok) << streamed.message;
    EXPECT_EQ(std::string(streamed.bytes.begin(), streamed.bytes.end()), "801144\n0\n");

    // A regular file gets no reason; each other kind gets its own phrase.
    EXPECT_EQ(notARegularFile(file), std::nullopt);
    EXPECT_EQ(notARegularFile(folder), "it is a directory");
    EXPECT_EQ(notARegularFile(fifo), "it is a FIFO, not a file");
    EXPECT_EQ(notARegularFile("/dev/null"), "it is a device, not a file");
    fs::remove_all(dir);
}

}  // namespace
