#include "files/format/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/format/rule_file.h"

namespace {

// The fuzzer starts from these; a seed that no longer parses would leave it
// exploring only the refusals.
TEST(FileBytes, SeedCorpusFilesAreWholeRuleFiles) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(STRATILE_SOURCE_DIR "/fuzz/corpus")) {
        const FileBytes file = readWholeFile(entry.path().string(), 1 << 16);
        ASSERT_TRUE(file.ok) << file.message;
        const RuleFileRead read = parseRuleFile(file.bytes);
        EXPECT_TRUE(read.status.ok()) << entry.path() << ": " << read.status.message;
        ++files;
    }
    EXPECT_GE(files, 3);
}

TEST(FileBytes, MissingAndOversizedFilesAreRefusedWithAMessage) {
    const FileBytes missing = readWholeFile("/nonexistent/stratile/x.RUL", 100);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "cannot open /nonexistent/stratile/x.RUL");

    const std::string path = ::testing::TempDir() + "stratile_file_bytes_test.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << "RU0123456789";
    }
    const FileBytes whole = readWholeFile(path, 12);
    ASSERT_TRUE(whole.ok) << whole.message;
    EXPECT_EQ(std::string(whole.bytes.begin(), whole.bytes.end()), "RU0123456789");
    const FileBytes tooBig = readWholeFile(path, 11);
    EXPECT_FALSE(tooBig.ok);
    EXPECT_TRUE(tooBig.bytes.empty());
    EXPECT_EQ(tooBig.message, path + " is larger than 11 bytes");
    std::filesystem::remove(path);
}

}  // namespace
