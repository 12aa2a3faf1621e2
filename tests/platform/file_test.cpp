// Files by handle, and files that replace another only once they are complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/core/backend.h"
#include "platform/win16.h"

namespace fs = std::filesystem;

namespace {

class FileTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        plat::resetPlatform();
        folder = fs::temp_directory_path() /
                 ("stratile-file-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        plat::resetPlatform();
        fs::remove_all(folder);
    }

    std::string path(const char* name) const { return (folder / name).string(); }

    static void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void write(HFILE f, const std::string& text) {
        ASSERT_EQ(_lwrite(f, text.data(), static_cast<UINT>(text.size())), text.size());
    }
};

TEST_F(FileTest, AReplacementTakesTheFilesPlaceOnlyWhenCommitted) {
    const std::string target = path("PICTURE.BMP");
    put(target, "old picture");
    HFILE f = _lcreatReplacement(target.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    write(f, "new");
    EXPECT_EQ(_llseek(f, 0, FILE_END), 3);
    EXPECT_EQ(contents(target), "old picture");  // written beside it, not into it
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(_lcommit(f), TRUE);
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"PICTURE.BMP"});
}

TEST_F(FileTest, AReplacementClosedWithoutCommitIsGivenUp) {
    const std::string existing = path("OLD.BMP"), fresh = path("NEW.BMP");
    put(existing, "good");
    for (const std::string& target : {existing, fresh}) {
        HFILE f = _lcreatReplacement(target.c_str(), 0);
        ASSERT_NE(f, HFILE_ERROR);
        write(f, "half");
        EXPECT_EQ(_lclose(f), 0);
    }
    EXPECT_EQ(contents(existing), "good");
    EXPECT_EQ(names(), std::vector<std::string>{"OLD.BMP"});
}

TEST_F(FileTest, AReplacementKeepsTheOldFilesPermissionsAndGoesThroughALink) {
    const std::string real = path("real.BMP"), link = path("link.BMP");
    put(real, "old");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, link);
    HFILE f = _lcreatReplacement(link.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    write(f, "new");
    ASSERT_EQ(_lcommit(f), TRUE);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(real), "new");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileTest, AReplacementIsRefusedWhereNoFileCouldBeWritten) {
    fs::create_directory(folder / "DIR.BMP");
    for (const std::string& target : {path("missing/X.BMP"), path("DIR.BMP"), std::string()}) {
        EXPECT_EQ(_lcreatReplacement(target.c_str(), 0), HFILE_ERROR) << target;
    }
    EXPECT_EQ(_lcreatReplacement(nullptr, 0), HFILE_ERROR);
    EXPECT_EQ(names(), std::vector<std::string>{"DIR.BMP"});
}

TEST_F(FileTest, AFailedCommitRemovesTheReplacementAndLeavesThePathAlone) {
    const std::string target = path("X.BMP");
    HFILE f = _lcreatReplacement(target.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    write(f, "new");
    // Something else took the name meanwhile, in a form a file cannot replace.
    fs::create_directories(folder / "X.BMP" / "inside");
    EXPECT_EQ(_lcommit(f), FALSE);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(names(), std::vector<std::string>{"X.BMP"});
}

TEST_F(FileTest, APlainFileIsCommittedInPlace) {
    const std::string target = path("PLAIN.BMP");
    HFILE f = _lcreat(target.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    write(f, "data");
    EXPECT_EQ(_lcommit(f), TRUE);
    EXPECT_EQ(contents(target), "data");
    EXPECT_EQ(_lcommit(HFILE_ERROR), FALSE);
}

TEST_F(FileTest, TheResetGivesUpReplacementsLeftOpen) {
    put(path("A.BMP"), "kept");
    HFILE f = _lcreatReplacement(path("A.BMP").c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    plat::resetPlatform();
    EXPECT_EQ(names(), std::vector<std::string>{"A.BMP"});
    EXPECT_EQ(contents(path("A.BMP")), "kept");
}

}  // namespace
