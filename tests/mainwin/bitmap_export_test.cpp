// The bitmap export: the file it writes, its progress window, and what
// becomes of a file it cannot write.
#include <QGuiApplication>
#include <QImage>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include "controls/gauge.h"
#include "files/bitmap_export.h"
#include "files/format/file_bytes.h"
#include "platform/qt/views.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

// What the progress window was made with and told, in order.
struct FrameLog {
    // Filled from the CREATESTRUCT when the window receives WM_CREATE.
    std::string title;
    LONG style = -1;
    int width = 0, height = 0;
    std::vector<std::pair<UINT, WPARAM>> messages;  // WM_USER, WM_USER + 2 and WM_CLOSE
    // Called after the real procedure has handled a WM_USER + 2, so the gauge already shows that
    // position.
    std::function<void(HWND frame, WPARAM position)> atPosition;
    // Called before the real procedure handles WM_CLOSE, while the window still exists.
    std::function<void()> atClose;
};
// A window procedure has no other way to reach the log. SetUp points this at the fixture's log and
// TearDown clears it, and loggingFrameProc dereferences it unchecked, so frames may only receive
// messages in between.
FrameLog* frameLog = nullptr;

// Records the creation parameters and the three messages of interest, then passes every message to
// GaugeFrameWndProc so the window behaves as usual.
LRESULT loggingFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        frameLog->title = cs->lpszName;
        frameLog->style = cs->style;
        frameLog->width = cs->cx;
        frameLog->height = cs->cy;
    }
    if (message == WM_USER || message == WM_USER + 2 || message == WM_CLOSE)
        frameLog->messages.push_back({message, wParam});
    if (message == WM_CLOSE && frameLog->atClose) frameLog->atClose();
    const LRESULT result = GaugeFrameWndProc(hwnd, message, wParam, lParam);
    if (message == WM_USER + 2 && frameLog->atPosition) frameLog->atPosition(hwnd, wParam);
    return result;
}

// Files may not grow past `bytes` while `run` runs: the disk is full.
void withFileSizeLimit(rlim_t bytes, const std::function<void()>& run) {
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = bytes;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    run();
    // Restores the old limit and then the old signal handler once run returns.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
}

// Converts a COLORREF into a Qt colour for pixel comparisons.
QRgb qtColour(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class ExportTest : public ProgramTest {
protected:
    fs::path folder;
    FrameLog log;

    void SetUp() override {
        ProgramTest::SetUp();
        // The process id and the test name keep each test's folder apart from other runs and other
        // tests.
        folder = fs::temp_directory_path() /
                 ("stratile-export-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left from an earlier run before creating the folder empty.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The progress window's class as the program registered it, but for
        // a procedure that notes what the window is told.
        WNDCLASS wc;
        // Reads the registered class, unregisters it, and registers it again under the same name
        // with only the procedure swapped, so frames the export creates log through
        // loggingFrameProc.
        ASSERT_TRUE(GetClassInfo(appInstance, "GaugeFrame", &wc));
        ASSERT_TRUE(UnregisterClass("GaugeFrame", appInstance));
        wc.lpfnWndProc = loggingFrameProc;
        wc.lpszClassName = "GaugeFrame";
        ASSERT_NE(RegisterClass(&wc), 0);
        frameLog = &log;
        // Starts paused, so tests can see an export set the run state to Rerun.
        automaton.runState = Paused;
    }

    void TearDown() override {
        ProgramTest::TearDown();
        // Cleared only after the base teardown, so frames closed during it still log into a live
        // object.
        frameLog = nullptr;
        fs::remove_all(folder);
    }

    std::string path(const char* name) const { return (folder / name).string(); }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        // Sorted so that lists compare independently of directory order.
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<uint8_t> bytes(const std::string& p) {
        // Reads at most 1 << 24 bytes; a failure is recorded, but the bytes are still returned.
        FileBytes f = readWholeFile(p, 1 << 24);
        EXPECT_TRUE(f.ok) << f.message;
        return f.bytes;
    }

    // Command 25 with `p` chosen in the save dialog, a new file.
    std::vector<uint8_t> exportTo(const std::string& p) {
        // Queues the path as the save dialog's answer; a new name brings no replace question.
        script->chooseFile(p);
        command(CM_BITMAP);
        return bytes(p);
    }

    // A line as the format stores it: two cells a byte, the first in the high
    // nibble, zeros up to a whole number of 32-bit words.
    static std::vector<uint8_t> packed(const std::vector<int16_t>& cells) {
        // Eight 4-bit cells fill one 32-bit word, so 9 cells take (9 + 7) / 8 x 4 = 8 bytes.
        std::vector<uint8_t> row((cells.size() + 7) / 8 * 4, 0);
        for (size_t i = 0; i < cells.size(); ++i)
            row[i / 2] |= static_cast<uint8_t>(i % 2 ? cells[i] : cells[i] << 4);
        return row;
    }

    static std::vector<uint8_t> slice(const std::vector<uint8_t>& file, size_t offset, size_t size) {
        // An out-of-range slice comes back empty, so the comparison fails instead of reading past
        // the end.
        if (offset + size > file.size()) return {};
        return {file.begin() + static_cast<long>(offset), file.begin() + static_cast<long>(offset + size)};
    }
};

TEST_F(ExportTest, TheSaveDialogAsksForABitmapAndTheFileStartsWithTheHeaderAndInitialColours) {
    const std::vector<uint8_t> file = exportTo(path("FIRST.BMP"));
    ASSERT_EQ(script->fileDialogs.size(), 1u);
    const plat::FileDialogRequest& asked = script->fileDialogs[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.owner, mainWindow);
    // The bitmap and every file first; PNG as a third choice.
    EXPECT_EQ(asked.filters, (std::vector<std::pair<std::string, std::string>>{{"Bitmap files (*.BMP)", "*.BMP"},
                                                                             {"All files (*.*)", "*.*"},
                                                                             {"PNG images (*.png)", "*.png"}}));
    // The index counts from 1, so the bitmap filter is preselected.
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.defaultExtension, "BMP");
    EXPECT_TRUE(asked.createPrompt);
    // The dialog itself does not ask about replacing; that question comes as a separate message
    // box, as a later test shows.
    EXPECT_FALSE(asked.overwritePrompt);
    EXPECT_FALSE(asked.mustExist);
    EXPECT_TRUE(script->boxes.empty());  // a new name: no question

    // 1024 x 768 screen: 512 bytes a row, 70 + 768 * 512 = 0x60046 bytes.
    const std::vector<uint8_t> header{
        'B', 'M', 0x46, 0x00, 0x06, 0x00, 0, 0, 0, 0, 70, 0, 0, 0,  // file header
        40, 0, 0, 0, 0x00, 0x04, 0, 0, 0x00, 0x03, 0, 0, 1, 0, 4, 0,  // size, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0xB8, 0x0B, 0, 0, 0xB8, 0x0B, 0, 0,  // no compression, 3000 pixels a metre
        4, 0, 0, 0, 4, 0, 0, 0,                                      // colours used and important
        0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
    // The same size the header's size field declares, 0x60046.
    EXPECT_EQ(file.size(), 70u + 768u * 512u);
    EXPECT_EQ(slice(file, 0, 70), header);
    // An export sets the run to start again.
    EXPECT_EQ(automaton.runState, Rerun);
    EXPECT_EQ(names(), std::vector<std::string>{"FIRST.BMP"});
}

TEST_F(ExportTest, RowsAreWholeWordsOfTheLineWidthWithZerosPastTheLastCell) {
    struct Case {
        int16_t width;
        size_t rowBytes;
    };
    // 6 cells need 3 bytes and 9 cells need 5; padded to whole words these become 4 and 8.
    for (Case c : {Case{6, 4}, Case{9, 8}, Case{640, 320}, Case{800, 400}}) {
        SCOPED_TRACE(c.width);
        automaton.lineWidth = c.width;
        const std::string p = path(("W" + std::to_string(c.width) + ".BMP").c_str());
        const std::vector<uint8_t> file = exportTo(p);
        ASSERT_EQ(file.size(), 70 + 768 * c.rowBytes);
        // Bytes 2 to 5 hold the file size, least significant first.
        EXPECT_EQ(file[2] | file[3] << 8 | file[4] << 16 | file[5] << 24, static_cast<int>(file.size()));
        // Bytes 18 and 19 are the low half of the width field.
        EXPECT_EQ(file[18] | file[19] << 8, c.width);
        // Qt's BMP reader must accept the file at that width and the default height of 768 rows.
        EXPECT_EQ(QImage(QString::fromStdString(p)).size(), QSize(c.width, 768));
        // Generation 0 is the top row, the last row of the file.
        EXPECT_EQ(slice(file, 70 + 767 * c.rowBytes, c.rowBytes), packed(cells(automaton.pageLine)));
    }
}

TEST_F(ExportTest, GenerationZeroIsTheTopRowDrawnDownwardsAndTheBottomRowDrawnUpwards) {
    automaton.lineWidth = 640;
    automaton.screenHeight = 480;
    // The expected page is regrown from the page's top line, one generation per row.
    const auto gens = generations(cells(automaton.pageLine), 480);
    for (int16_t upwards : {0, 1}) {
        SCOPED_TRACE(upwards);
        automaton.drawUpwards = upwards;
        const std::vector<uint8_t> file = exportTo(path(upwards ? "UP.BMP" : "DOWN.BMP"));
        ASSERT_EQ(file.size(), 70u + 480u * 320u);
        const size_t first = 70, last = 70 + 479 * 320;
        // Drawn upwards, generation 0 is the bottom of the picture, which the file stores first;
        // drawn downwards it is the last row in the file.
        EXPECT_EQ(slice(file, upwards ? first : last, 320), packed(gens[0]));
        EXPECT_EQ(slice(file, upwards ? last : first, 320), packed(gens[479]));
    }
}

TEST_F(ExportTest, QtReadsTheFileAsTheRegrownPagePixelByPixel) {
    command(CM_DENDRITES);  // another rule and other colours
    // Beyond the first page, so that the page's top line is not the start line.
    automaton.runState = Running;
    while (cells(automaton.pageLine) == cells(automaton.startLine)) passes(50);
    // A few rows into the next page, which the window now shows.
    command(CM_RUN);
    // Ten passes into the new page, then paused before exporting.
    passes(10);
    automaton.runState = Paused;
    // Regrown from the page line; the file must show this however far the window has drawn.
    const auto gens = generations(cells(automaton.pageLine), automaton.screenHeight);
    for (int16_t upwards : {0, 1}) {
        SCOPED_TRACE(upwards);
        automaton.drawUpwards = upwards;
        const std::string p = path(upwards ? "UP.BMP" : "DOWN.BMP");
        exportTo(p);
        const QImage image(QString::fromStdString(p));
        ASSERT_EQ(image.size(), QSize(1024, 768));
        for (int y = 0; y < 768; ++y) {
            // Drawn upwards, picture row y shows generation 767 - y.
            const std::vector<int16_t>& line = gens[static_cast<size_t>(upwards ? 767 - y : y)];
            for (int x = 0; x < 1024; ++x)
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF,
                          qtColour(automaton.colourTable[static_cast<size_t>(line[static_cast<size_t>(x)])]) & 0xFFFFFF)
                    << x << "," << y;
        }
    }
}

TEST_F(ExportTest, TheSamePageGivesTheSameFileHoweverTheWindowChangedMeanwhile) {
    const std::vector<uint8_t> first = exportTo(path("A.BMP"));
    passes(60);  // the run starts again and draws
    automaton.runState = Paused;
    // A change to which top rows the window skips must not change the file.
    automaton.skipTopRows = 1;
    EXPECT_EQ(exportTo(path("B.BMP")), first);
    // Once more into the first file, after saying yes to replacing it.
    script->chooseFile(path("A.BMP"));
    // Queues OK for the replace question that the existing name brings up.
    script->answerMessageBox(IDOK);
    command(CM_BITMAP);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text, "Bitmap exists already, replace?");
    EXPECT_EQ(script->boxes[0].caption, "Stratile");
    EXPECT_EQ(script->boxes[0].flags, MB_OKCANCEL | MB_ICONQUESTION);
    // The replaced file is written again with identical bytes.
    EXPECT_EQ(bytes(path("A.BMP")), first);
    EXPECT_EQ(names(), (std::vector<std::string>{"A.BMP", "B.BMP"}));
}

TEST_F(ExportTest, TheProgressWindowCountsEveryRowUnderTheHourglassAndCloses) {
    // 300 rows give a gauge range of 300 and positions 0 to 299.
    automaton.screenHeight = 300;
    const HCURSOR before = GetCursor();
    const HCURSOR hourglass = LoadCursor(0, IDC_WAIT);
    HWND frame = 0;
    int checked = 0;
    log.atPosition = [&](HWND f, WPARAM g) {
        frame = f;
        EXPECT_TRUE(IsWindowVisible(f));
        EXPECT_EQ(GetCursor(), hourglass);
        // Checked inside each position message, while the export is still writing.
        EXPECT_EQ(SendMessage(gaugeWindow, GAUGE_GETRANGE, 0, 0), 300);
        EXPECT_EQ(SendMessage(gaugeWindow, GAUGE_GETPOSITION, 0, 0), static_cast<LRESULT>(g));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Only at the last position does the check confirm that the frame is mapped on screen.
        if (g != 299) return;
        // Shown a moment ago while the program is not in its loop, it is on
        // the screen all the same.
        plat::qt::TopLevelWidget* widget = testsupport::qtBackend()->topLevelFor(f);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->testAttribute(Qt::WA_Mapped));
        ++checked;
    };
    exportTo(path("P.BMP"));
    // The hook reached position 299 exactly once.
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(log.title, "writing bitmap");
    EXPECT_EQ(log.style, 0);
    EXPECT_EQ(log.width, 300);
    EXPECT_EQ(log.height, 95);
    // First the range, then one position per row in order, then the close.
    std::vector<std::pair<UINT, WPARAM>> expected{{WM_USER, 300}};
    for (WPARAM g = 0; g < 300; ++g) expected.push_back({WM_USER + 2, g});
    expected.push_back({WM_CLOSE, 0});
    EXPECT_EQ(log.messages, expected);
    // Both the frame and the gauge are destroyed, and both the native cursor and Qt's wait cursor
    // are restored.
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsWindow(gaugeWindow));
    EXPECT_EQ(GetCursor(), before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ExportTest, AFailedWriteIsToldOnceTheProgressWindowIsGoneAndLeavesTheFileThatWasThere) {
    struct Case {
        const char* what;
        rlim_t limit;
        int16_t upwards;
    };
    const Case cases[] = {
        {"in the header", 50, 0},
        {"among the rows downwards", 1000, 0},
        {"among the rows upwards", 1000, 1},
    };
    const HCURSOR before = GetCursor();
    for (const char* kind : {"bitmap", "PNG image"}) {
        const std::string p = path(std::string(kind) == "bitmap" ? "GOOD.BMP" : "GOOD.png");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.what);
            // A file already at the path; its content must survive the failed replacement.
            std::ofstream(p, std::ios::binary) << "a good picture";
            automaton.drawUpwards = c.upwards;
            automaton.runState = Paused;
            log.messages.clear();
            script->boxes.clear();
            // The value stays 99 only if the frame never closed.
            size_t boxesAtClose = 99;
            log.atClose = [&] { boxesAtClose = script->boxes.size(); };
            script->chooseFile(p);
            script->answerMessageBox(IDOK);  // replace it
            script->answerMessageBox(IDOK);  // the failure
            // The limit applies only while the export command runs.
            withFileSizeLimit(c.limit, [&] { command(CM_BITMAP); });
            ASSERT_EQ(script->boxes.size(), 2u);
            // File too large is the system's text for EFBIG, the error the size limit causes.
            EXPECT_EQ(script->boxes[1].text, std::string("write error - ") + kind + " not written\n" + p +
                                                 "\nFile too large\nThe file already there is unchanged.");
            EXPECT_EQ(script->boxes[1].caption, "Stratile");
            EXPECT_EQ(script->boxes[1].flags, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(boxesAtClose, 1u) << "the failure is told after the progress window has gone";
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes(p).data()), bytes(p).size()), "a good picture");
            // No temporary or partial file is left beside the original.
            EXPECT_EQ(names(), std::vector<std::string>{std::filesystem::path(p).filename().string()});
            ASSERT_FALSE(log.messages.empty());
            // The frame still gets its close after a failure.
            EXPECT_EQ(log.messages.back().first, static_cast<UINT>(WM_CLOSE));
            EXPECT_EQ(GetCursor(), before);
            EXPECT_EQ(automaton.runState, Rerun);  // the attempt restarts the run all the same
        }
        std::filesystem::remove(p);
    }
}

TEST_F(ExportTest, AFileThatCannotBeCreatedIsToldWithTheSystemsReason) {
    // The folder missing does not exist, so the file cannot be created.
    const std::string nowhere = path("missing/X.BMP");
    script->chooseFile(nowhere);
    script->answerMessageBox(IDOK);
    command(CM_BITMAP);
    ASSERT_EQ(script->boxes.size(), 1u);
    // No such file or directory is the system's text for ENOENT.
    EXPECT_EQ(script->boxes[0].text, "create error - bitmap not written\n" + nowhere + "\nNo such file or directory");
    EXPECT_TRUE(log.messages.empty());  // nothing to show progress of
    EXPECT_EQ(automaton.runState, Rerun);
}

TEST_F(ExportTest, CancellingTheDialogOrTheReplaceQuestionChangesNothing) {
    // A cancelled dialog leads to nothing further.
    script->cancelFileDialog();
    command(CM_BITMAP);
    const std::string p = path("KEEP.BMP");
    std::ofstream(p, std::ios::binary) << "kept";
    script->chooseFile(p);
    // Declines to replace the existing file.
    script->answerMessageBox(IDCANCEL);
    command(CM_BITMAP);
    EXPECT_EQ(script->boxes.size(), 1u);  // only the question
    // Unlike a failed write, neither kind of cancel restarts the run.
    EXPECT_EQ(automaton.runState, Paused);
    EXPECT_TRUE(log.messages.empty());
    // KEEP.BMP still holds its four bytes, kept.
    EXPECT_EQ(bytes(p).size(), 4u);
    EXPECT_EQ(names(), std::vector<std::string>{"KEEP.BMP"});

    // Given no file, the writer does nothing at all.
    EXPECT_EQ(writeBitmap(nullptr), 0);
    // A null target neither shows a progress window nor reports an error.
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(script->boxes.size(), 1u);
}

}  // namespace
