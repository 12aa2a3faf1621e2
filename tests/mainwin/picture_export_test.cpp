// The picture beyond the four-bit bitmap: the export to PNG and the copy to
// the clipboard, both checked against the bitmap export as Qt reads it.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "files/bitmap_export.h"
#include "files/format/file_bytes.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

class PictureTest : public ProgramTest {
protected:
    fs::path folder;

    void SetUp() override {
        ProgramTest::SetUp();
        folder = fs::temp_directory_path() / ("stratile-picture-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Another rule and its colours, and a page further on than the start line.
        command(CM_TENDRILS);
        passes(automaton.screenHeight);
        command(CM_RUN);
        passes(10);
        automaton.runState = Paused;
    }

    void TearDown() override {
        ProgramTest::TearDown();
        fs::remove_all(folder);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Command 25 with `name` chosen in the save dialog; the picture Qt reads.
    QImage exportTo(const std::string& name) {
        script->chooseFile(path(name));
        command(CM_BITMAP);
        return QImage(QString::fromStdString(path(name)));
    }

    std::vector<uint8_t> bytes(const std::string& name) {
        FileBytes f = readWholeFile(path(name), 1 << 24);
        EXPECT_TRUE(f.ok) << f.message;
        return f.bytes;
    }

    // Generations 0 to rows - 1 of a picture against the rows the window
    // shows of its page.
    ::testing::AssertionResult sameRows(const QImage& picture, int rows, bool upwards) {
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        const int width = std::min(clientWidth(), image.width());
        for (int g = 0; g < rows; ++g) {
            const COLORREF* shown = surface().row(upwards ? clientHeight() - 1 - g : automaton.topRow + g);
            const auto* filed = reinterpret_cast<const QRgb*>(image.constScanLine(upwards ? image.height() - 1 - g : g));
            for (int x = 0; x < width; ++x)
                if (qRgb(GetRValue(shown[x]), GetGValue(shown[x]), GetBValue(shown[x])) != filed[x])
                    return ::testing::AssertionFailure() << "generation " << g << " differs at cell " << x;
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

::testing::AssertionResult samePixels(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull()) return ::testing::AssertionFailure() << "a picture is missing";
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.width() << "x" << a.height() << " against " << b.width() << "x"
                                             << b.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex << a.pixel(x, y)
                                                     << " against " << b.pixel(x, y);
    return ::testing::AssertionSuccess();
}

QImage fromPixels(const testsupport::ClipboardImage& c) {
    // 0x00BBGGRR is the bytes red, green, blue and one unused in memory.
    return QImage(reinterpret_cast<const uchar*>(c.pixels.data()), c.width, c.height, c.width * 4,
                  QImage::Format_RGBX8888)
        .convertToFormat(QImage::Format_RGB32);
}

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace

TEST_F(PictureTest, ThePngIsTheBitmapsPictureInFourPaletteColoursForBothDirectionsAndOddWidths) {
    for (int16_t width : {1024, 1021}) {
        for (int16_t upwards : {0, 1}) {
            SCOPED_TRACE(std::to_string(width) + (upwards ? " upwards" : " downwards"));
            automaton.lineWidth = width;
            automaton.drawUpwards = upwards;
            std::string stem = std::to_string(width);
            stem += upwards ? "U" : "D";
            const QImage bitmap = exportTo(stem + ".BMP");
            // The letter case of the extension does not matter.
            const std::string png = stem + (upwards ? ".PNG" : ".png");
            const QImage picture = exportTo(png);
            ASSERT_EQ(bitmap.size(), QSize(width, 768));
            EXPECT_TRUE(samePixels(picture, bitmap));
            // An indexed PNG, two bits a pixel, a palette of the four colours.
            const std::vector<uint8_t> file = bytes(png);
            ASSERT_GT(file.size(), 57u);
            EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
            EXPECT_EQ(bigEndian(file, 16), static_cast<uint32_t>(width));
            EXPECT_EQ(bigEndian(file, 20), 768u);
            EXPECT_EQ(file[24], 2);  // bit depth
            EXPECT_EQ(file[25], 3);  // palette colour
            EXPECT_EQ(bigEndian(file, 33), 12u);
            EXPECT_EQ(std::string(file.begin() + 37, file.begin() + 41), "PLTE");
            for (size_t s = 0; s < 4; ++s) {
                const COLORREF c = automaton.colourTable[s];
                EXPECT_EQ(file[41 + 3 * s], GetRValue(c));
                EXPECT_EQ(file[42 + 3 * s], GetGValue(c));
                EXPECT_EQ(file[43 + 3 * s], GetBValue(c));
            }
            EXPECT_EQ(automaton.runState, Rerun);
            automaton.runState = Paused;
        }
    }
    // The dialog offers PNG after the bitmap and every file.
    ASSERT_FALSE(script->fileDialogs.empty());
    EXPECT_EQ(script->fileDialogs[0].filters,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Bitmap files (*.BMP)", "*.BMP"}, {"All files (*.*)", "*.*"}, {"PNG images (*.png)", "*.png"}}));
    EXPECT_EQ(script->fileDialogs[0].filterIndex, 1);
}

TEST_F(PictureTest, CopyPicturePutsTheExportsPictureOnTheClipboardAndTheRunGoesOn) {
    command(CM_RUN);
    passes(10);
    for (int16_t upwards : {0, 1}) {
        SCOPED_TRACE(upwards);
        automaton.lineWidth = 1021;
        automaton.drawUpwards = upwards;
        automaton.runState = Running;
        const std::vector<int16_t> line = cells(automaton.currentLine);
        const int32_t generation = runLoop.generation;
        const int16_t row = automaton.drawRow;
        script->clipboardImages.clear();
        command(CM_COPYPICTURE);
        // Nothing of the run changed: no restart, the same line goes on.
        EXPECT_EQ(automaton.runState, Running);
        EXPECT_EQ(cells(automaton.currentLine), line);
        EXPECT_EQ(runLoop.generation, generation);
        EXPECT_EQ(automaton.drawRow, row);
        ASSERT_EQ(script->clipboardImages.size(), 1u);
        const QImage copied = fromPixels(script->clipboardImages[0]);
        EXPECT_TRUE(script->boxes.empty());
        automaton.runState = Paused;
        const QImage bitmap = exportTo(upwards ? "UP.BMP" : "DOWN.BMP");
        EXPECT_TRUE(samePixels(copied, bitmap));
        // And the toolkit's clipboard holds it too.
        EXPECT_TRUE(samePixels(QGuiApplication::clipboard()->image(), bitmap));
    }
}

TEST_F(PictureTest, APictureTooLargeForTheMemoryIsNotCopiedAndSaysSo) {
    plat::setHeapLimits(64 * 1024, 0);
    script->answerMessageBox(IDOK);
    command(CM_COPYPICTURE);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text, "Not enough memory to copy the picture");
    EXPECT_EQ(script->boxes[0].caption, "Stratile");
    EXPECT_EQ(script->boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(script->clipboardImages.empty());
    plat::setHeapLimits(0, 0);
}

// The first rows of the exported and the copied picture are the rows the
// window shows of its page, whatever brought the page there. When a page has
// filled, pageLine already holds the next page's first line: the pictures
// show the filled page all the same.
TEST_F(PictureTest, TheExportAndTheCopyShowThePageInTheWindow) {
    const int pageRows = clientHeight() - automaton.topRow;
    auto fill = [&] {
        command(CM_RUN);
        passes(pageRows);
    };
    struct Case {
        const char* state;
        std::function<void()> reach;
        int rows;  // of the page, counted from its first
    };
    const Case cases[] = {
        {"a page just filled, the run paused at its end", fill, pageRows},
        {"a page just filled with Loop on, the run going on",
         [&] {
             command(CM_LOOP);
             fill();
             EXPECT_EQ(automaton.runState, Running);
         },
         pageRows},
        {"the middle of the next page",
         [&] {
             fill();
             fill();
             command(CM_RUN);
             passes(40);
         },
         40},
        {"a filled page shifted and filled again",
         [&] {
             fill();
             command(CM_SHIFT);
             passes(pageRows);
         },
         pageRows},
        {"Shift in the middle of a page, not yet drawn",
         [&] {
             fill();
             command(CM_RUN);
             passes(40);
             command(CM_SHIFT);
         },
         40},
        {"a page restarted by a smaller window",
         [&] {
             fill();
             command(CM_RUN);
             passes(40);
             RECT r;
             GetWindowRect(mainWindow, &r);
             MoveWindow(mainWindow, r.left, r.top, r.right - r.left, r.bottom - r.top - 100, TRUE);
             pump();
             passes(30);
         },
         30},
    };
    for (int16_t upwards : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.state) + (upwards ? ", upwards" : ", downwards"));
            // A program of its own for each case.
            DestroyWindow(mainWindow);
            pump();
            shutDown();
            freshProgram();
            ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
            pump();
            if (upwards) command(CM_UPWARDS);
            c.reach();
            script->clipboardImages.clear();
            command(CM_COPYPICTURE);
            ASSERT_EQ(script->clipboardImages.size(), 1u);
            EXPECT_TRUE(sameRows(fromPixels(script->clipboardImages[0]), c.rows, upwards != 0)) << "copied";
            std::remove(path("PAGE.BMP").c_str());
            const QImage image = exportTo("PAGE.BMP");
            ASSERT_EQ(image.size(), QSize(1024, 768));
            EXPECT_TRUE(sameRows(image, c.rows, upwards != 0)) << "exported";
        }
}
