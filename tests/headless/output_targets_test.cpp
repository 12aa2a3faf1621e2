// Both programs at every kind of target: written whole or not at all, links
// followed, modes kept, FIFOs and devices written where they are, failures
// named; and a picture too large for the disk refused before the work.
#include <sys/resource.h>
#include <csignal>
#include <sys/statvfs.h>

#include "headless_fixture.h"
#include "tests/support/output_targets.h"

namespace {

using namespace headlesstest;
using testsupport::WriteResult;

// Run as root here and, for the cases only an ordinary user meets, again as
// nobody (headless_tests.OutputTargets.AsNobody).
class OutputTargets : public HeadlessTest {};
class FreeSpace : public HeadlessTest {};

TEST_F(OutputTargets, PicturesAndSurveysAreWrittenAtEveryKindOfTarget) {
    const std::vector<std::string> picture = {"--code", "801144", "--width", "100", "--height", "40", "-o"};
    for (const char* extension : {".png", ".bmp"}) {
        SCOPED_TRACE(extension);
        testsupport::checkOutputTargets(dir / "render", extension, [&](const std::string& path, bool) {
            std::vector<std::string> args = picture;
            args.push_back(path);
            const Outcome o = render(args);
            return WriteResult{o.status == 0, o.err};
        });
    }
    // Upwards as well: a FIFO cannot seek, so the rows come in file order.
    testsupport::checkOutputTargets(dir / "upwards", ".bmp", [&](const std::string& path, bool) {
        const Outcome o = render({"--upwards", "--width", "100", "--height", "40", "-o", path});
        return WriteResult{o.status == 0, o.err};
    });
    testsupport::checkOutputTargets(dir / "survey", ".csv", [&](const std::string& path, bool) {
        const Outcome o = survey({"--codes", "0-99", "--width", "32", "--generations", "20", "-o", path});
        return WriteResult{o.status == 0, o.err};
    });
}

TEST_F(FreeSpace, APictureLargerThanTheFreeSpaceIsRefusedBeforeTheWork) {
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dir.c_str(), &fs), 0);
    const uint64_t free = uint64_t(fs.f_bavail) * fs.f_frsize;
    // The widest picture, scaled up: two bits a pixel and a filter byte a row.
    const uint64_t width = 32767 * 64, rowBytes = 1 + width / 4;
    const uint64_t rows = free / rowBytes + 64;
    if (rows > 32767 * 64) GTEST_SKIP() << "more free space than the largest picture needs";
    const uint64_t raw = (rows + 63) / 64 * 64 * rowBytes;
    // Should the check fail, the disk still does not fill.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 1 << 20;
    auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const Outcome o = render({"--width", "32767", "--scale", "64", "--height", std::to_string((rows + 63) / 64), "-o",
                              path("huge.png")});
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signalBefore);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("the picture needs up to " + std::to_string(raw) + " bytes (its raw pixel size), but the "
                         "file system of " + path("huge.png") + " has "),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(" bytes free"), std::string::npos) << o.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
