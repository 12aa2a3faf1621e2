/*
 * OutputFile writes into a temporary file beside its target and puts it in place only on commit,
 * so a reader sees the old file or the new one whole. open starts the temporary file, write and
 * seek fill it, and commit renames it over the target; an object destroyed without a commit
 * removes its temporary file and leaves the target as it was. After a failed open or commit,
 * error() names the file and the reason.
 */
#include "headless/output_file.h"

#include "headless_fixture.h"

namespace {

using namespace headlesstest;

class Output : public HeadlessTest {};

// Counts every entry, directories included, so a temporary file left behind shows up.
size_t filesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

TEST_F(Output, AFileThatIsNotCommittedNeverReplacesTheOldOne) {
    writeFile(dir / "a.png", "good");
    {
        OutputFile out;
        ASSERT_TRUE(out.open(path("a.png")));
        ASSERT_TRUE(out.write("half", 4));
        EXPECT_EQ(filesIn(dir), 2u);  // the temporary one beside it
    }
    EXPECT_EQ(fileBytes(dir / "a.png"), (std::vector<uint8_t>{'g', 'o', 'o', 'd'}));
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST_F(Output, ACommitReplacesTheFileWithWhatWasWrittenAndSought) {
    writeFile(dir / "a.bmp", "old contents");
    OutputFile out;
    ASSERT_TRUE(out.open(path("a.bmp")));
    ASSERT_TRUE(out.write("abcdef", 6));
    // Writing "XY" at offset 2 overwrites "cd", so the file reads abXYef.
    ASSERT_TRUE(out.seek(2));
    ASSERT_TRUE(out.write("XY", 2));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(fileBytes(dir / "a.bmp"), (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'e', 'f'}));
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST_F(Output, FailuresNameTheFileAndTheReason) {
    OutputFile missing;
    EXPECT_FALSE(missing.open(path("none/a.png")));
    EXPECT_EQ(missing.error(), "cannot create " + path("none/a.png") + ": No such file or directory");
    // A folder in the way of the final name: the rename fails, and the
    // written temporary file goes.
    std::filesystem::create_directory(dir / "taken.png");
    // The file inside keeps taken.png a non-empty directory, so the rename over it fails.
    writeFile(dir / "taken.png" / "inside", "x");
    OutputFile blocked;
    ASSERT_TRUE(blocked.open(path("taken.png")));
    ASSERT_TRUE(blocked.write("x", 1));
    EXPECT_FALSE(blocked.commit());
    EXPECT_NE(blocked.error().find("cannot replace " + path("taken.png")), std::string::npos) << blocked.error();
    // Only the directory taken.png is left: the temporary file was removed after the failed
    // commit.
    EXPECT_EQ(filesIn(dir), 1u);
}

}  // namespace
