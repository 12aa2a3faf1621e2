// Replacing a file through a temporary file beside it.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win16.h"

namespace {

namespace fs = std::filesystem;

class ReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stratile-replace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

    // Writes `text` to a replacement for `target` and puts it in place.
    BOOL replace(const fs::path& target, const std::string& text) {
        char temp[512];
        HFILE f = _lcreatReplacement(target.c_str(), temp, sizeof temp);
        if (f == HFILE_ERROR) return FALSE;
        EXPECT_EQ(fs::path(temp).parent_path(), fs::canonical(target.parent_path()));
        EXPECT_EQ(_lwrite(f, text.data(), static_cast<UINT>(text.size())), text.size());
        EXPECT_EQ(_lclose(f), 0);
        return _lreplace(temp, target.c_str());
    }

    fs::path dir;
};

}  // namespace

TEST_F(ReplaceTest, TheNewFileTakesTheOldOnesPlaceAndMode) {
    const fs::path target = dir / "a.RUL";
    put(target, "old contents");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(replace(target, "new"));
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(entries(), 1u);

    ASSERT_TRUE(replace(dir / "fresh.RUL", "made"));  // no file before
    EXPECT_EQ(contents(dir / "fresh.RUL"), "made");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(ReplaceTest, ALinkIsFollowedAndStaysALink) {
    const fs::path real = dir / "real.RUL", link = dir / "link.RUL";
    put(real, "old");
    fs::create_symlink(real, link);
    ASSERT_TRUE(replace(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(real), "new");
}

TEST_F(ReplaceTest, AFailedReplacementLeavesTheTargetAndNoTemporaryFile) {
    fs::create_directory(dir / "folder.RUL");
    EXPECT_FALSE(replace(dir / "folder.RUL", "new"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.RUL"));
    EXPECT_EQ(entries(), 1u);

    char small[8];
    EXPECT_EQ(_lcreatReplacement((dir / "b.RUL").c_str(), small, sizeof small), HFILE_ERROR);
    put(dir / "plain", "x");
    char temp[512];
    EXPECT_EQ(_lcreatReplacement((dir / "plain" / "c.RUL").c_str(), temp, sizeof temp), HFILE_ERROR);
    EXPECT_EQ(entries(), 2u);
}

namespace {
using WriteProtection = ReplaceTest;
}  // namespace

// Root may write anywhere, so under root these run as nobody in the entry
// platform_tests.WriteProtection.AsNobody.
TEST_F(WriteProtection, AProtectedFileOrFolderIsRefusedAndTheFileLeftAsItWas) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere: platform_tests.WriteProtection.AsNobody runs this";
    struct Case {
        const char* what;
        fs::perms file, folder;
    };
    const Case cases[] = {
        {"read-only file", fs::perms(0444), fs::perms(0755)},
        {"read-only file in a read-only folder", fs::perms(0444), fs::perms(0555)},
        {"writable file in a read-only folder", fs::perms(0644), fs::perms(0555)},
    };
    const fs::path target = dir / "kept.RUL";
    put(target, "old contents");
    for (const Case& c : cases) {
        fs::permissions(dir, fs::perms::owner_all);
        fs::permissions(target, c.file);
        fs::permissions(dir, c.folder);
        char temp[512] = "";
        errno = 0;
        const HFILE f = _lcreatReplacement(target.c_str(), temp, sizeof temp);
        EXPECT_EQ(f, HFILE_ERROR) << c.what;
        EXPECT_EQ(errno, EACCES) << c.what;  // the reason the message gives
        if (f != HFILE_ERROR) {
            _lclose(f);
            fs::remove(temp);
        }
        EXPECT_EQ(contents(target), "old contents") << c.what;
        EXPECT_EQ(fs::status(target).permissions(), c.file) << c.what;
        EXPECT_EQ(entries(), 1u) << c.what;  // no temporary file left
    }
}
