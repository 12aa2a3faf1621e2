// The atlas window: thumbnails as stratile-render draws them, keys, clicks,
// the scroll bar, sizes, and a loop that stays free while pages compute.
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "atlas_fixture.h"
#include "headless/render_cli.h"
#include "platform/core/input.h"
#include "platform/qt/backend.h"
#include "platform/qt/views.h"
#include "program/rule_history.h"

namespace {

namespace fs = std::filesystem;

std::string colourArgument() {
    std::string out;
    for (COLORREF c : automaton.colourTable) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        if (!out.empty()) out += ',';
        out += hex;
    }
    return out;
}

// stratile-render's picture of the rule from the start line's first 160
// cells, in the window's colours.
QImage renderedThumbnail(uint32_t code) {
    std::string start;
    for (int i = 0; i < kThumbWidth; ++i) start += static_cast<char>('0' + automaton.startLine[i]);
    const fs::path file = fs::temp_directory_path() / ("stratile-atlas-" + std::to_string(::getpid()) + ".png");
    std::ostringstream out, err;
    const std::vector<std::string> args{"--code", std::to_string(code), "--width", std::to_string(kThumbWidth),
                                      "--height", std::to_string(kThumbHeight), "--start", start + ":repeat",
                                      "--colours", colourArgument(), "-o", file.string()};
    const int status = renderCommand(args, out, err);
    EXPECT_EQ(status, 0) << err.str();
    QImage image(QString::fromStdString(file.string()));
    fs::remove(file);
    return image.convertToFormat(QImage::Format_RGB32);
}

::testing::AssertionResult slotShows(int slot, const QImage& picture) {
    if (picture.width() != kThumbWidth || picture.height() != kThumbHeight)
        return ::testing::AssertionFailure() << "no picture";
    const POINT at = AtlasTest::slotOnSurface(slot);
    for (int y = 0; y < kThumbHeight; ++y)
        for (int x = 0; x < kThumbWidth; ++x) {
            const QRgb want = picture.pixel(x, y);
            const COLORREF got = AtlasTest::atlasPixel(at.x + x, at.y + y);
            if (RGB(qRed(want), qGreen(want), qBlue(want)) != got)
                return ::testing::AssertionFailure() << "slot " << slot << " pixel " << x << "," << y << " is "
                                                     << std::hex << got;
        }
    return ::testing::AssertionSuccess();
}

plat::qt::TopLevelWidget* atlasWidget() { return testsupport::qtBackend()->topLevelFor(atlasWindow); }

void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::processEvents();
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has Qt's focus";
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

TEST_F(AtlasTest, TheAtlasIsAWindowBesideTheMainOneWithTheProgramsIcon) {
    openAtlas();
    char title[32];
    GetWindowText(atlasWindow, title, sizeof title);
    EXPECT_STREQ(title, "Rule atlas");
    EXPECT_EQ(GetParent(atlasWindow), mainWindow);
    plat::qt::TopLevelWidget* w = atlasWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(w->windowIcon().pixmap(32).toImage(),
              testsupport::qtBackend()->topLevelFor(mainWindow)->windowIcon().pixmap(32).toImage());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Four columns and three rows to begin with; the main window runs meanwhile.
    EXPECT_EQ(atlasState.columns, 4);
    EXPECT_EQ(atlasState.rows, 3);
    waitForPage();
    command(CM_RUN);
    passes(3);
    EXPECT_EQ(runLoop.generation, 3);
    // The command again brings the open atlas forward rather than a second one.
    const HWND first = atlasWindow;
    QApplication::setActiveWindow(testsupport::qtBackend()->topLevelFor(mainWindow));
    SetFocus(mainWindow);
    ASSERT_NE(QApplication::activeWindow(), atlasWidget());
    command(CM_ATLAS);
    QApplication::processEvents();
    EXPECT_EQ(atlasWindow, first);
    EXPECT_EQ(QApplication::activeWindow(), atlasWidget());
    EXPECT_EQ(GetFocus(), atlasState.grid);
    int atlases = 0;
    for (const QWidget* w : QApplication::topLevelWidgets()) atlases += w->isVisible() && w->windowTitle() == "Rule atlas";
    EXPECT_EQ(atlases, 1);
}

TEST_F(AtlasTest, ThumbnailsAreStratileRendersPicturesInTheCurrentColoursAndStartCells) {
    command(CM_DENDRITES);  // colours other than the first ones, a new start line
    openAtlas({true, ClassFilter::Any, AtlasOrder::Code});
    waitForPage();
    ASSERT_EQ(page().size(), 12u);
    EXPECT_EQ(page()[5], 20u);  // every rule with entry 0 = 0, by code
    for (int slot : {0, 5, 11}) EXPECT_TRUE(slotShows(slot, renderedThumbnail(page()[static_cast<size_t>(slot)])));
    // A preset brings other colours and another start line: the thumbnails follow.
    command(CM_TENDRILS);
    waitForPage();
    for (int slot : {1, 10}) EXPECT_TRUE(slotShows(slot, renderedThumbnail(page()[static_cast<size_t>(slot)])));
}

TEST_F(AtlasTest, TheLoopHandlesMessagesWhileAPageIsStillComputing) {
    closeGate();
    atlasState.work = gatedWork;
    openAtlas({true, ClassFilter::Any, AtlasOrder::Code});
    pump();
    ASSERT_EQ(page().size(), 12u);
    // Nothing computed yet, and the loop is free: the main window and the
    // atlas both answer.
    PostMessage(mainWindow, WM_COMMAND, CM_NEXTRULE, 0);
    plat::keyInput(atlasWindow, true, VK_RIGHT);
    pump();
    EXPECT_EQ(mainCode(), kInitialRuleCode + 1);
    EXPECT_EQ(atlasState.focus, 1);
    for (uint32_t code : page()) EXPECT_EQ(atlasThumb(code), nullptr);
    EXPECT_FALSE(pageReady());
    openGate();
    waitForPage();
    for (int slot = 0; slot < 12; ++slot) {
        const POINT at = slotOnSurface(slot);
        EXPECT_NE(atlasPixel(at.x + 80, at.y + 50), GetSysColor(COLOR_BTNFACE)) << "slot " << slot << " still grey";
    }
}

TEST_F(AtlasTest, TheAtlasIsDrivenByKeysAlone) {
    openAtlas();
    QApplication::setActiveWindow(atlasWidget());
    waitForPage();
    ASSERT_EQ(GetFocus(), atlasState.grid);
    // Alt+C reaches the class box; Up and Down choose there.
    typeKey(Qt::Key_C, Qt::AltModifier);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(atlasWindow, IDC_CLASS));
    typeKey(Qt::Key_Up);
    pump();
    EXPECT_EQ(atlasState.filter.cls, ClassFilter::Any);
    // Tab on to the grid: order box, code box, Go, grid.
    for (int i = 0; i < 4; ++i) {
        typeKey(Qt::Key_Tab);
        pump();
    }
    ASSERT_EQ(GetFocus(), atlasState.grid);
    waitForPage();
    EXPECT_EQ(page()[0], 0u);
    // Arrows move the focus, past the last row the page moves a row on.
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Down);
    pump();
    EXPECT_EQ(atlasState.focus, 5);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Down);
    pump();
    EXPECT_EQ(atlasState.focus, 9);
    EXPECT_EQ(page()[0], 16u);  // a row of four later
    typeKey(Qt::Key_PageDown);
    pump();
    EXPECT_EQ(page()[0], 64u);
    typeKey(Qt::Key_PageUp);
    typeKey(Qt::Key_Home);
    pump();
    EXPECT_EQ(page()[0], 0u);
    EXPECT_EQ(atlasState.focus, 0);
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Return);
    pump();
    EXPECT_EQ(mainCode(), 8u);
    EXPECT_EQ(title(), "STRATILE - Rule 0200000000");
    EXPECT_EQ(automaton.runState, Rerun);
    // Alt+D to the code box, a code, Enter: the page starts there.
    typeKey(Qt::Key_D, Qt::AltModifier);
    pump();
    ASSERT_EQ(GetFocus(), GetDlgItem(atlasWindow, IDC_CODE));
    QTest::keyClicks(QApplication::focusWidget(), "245028");
    typeKey(Qt::Key_Return);
    pump();
    EXPECT_EQ(page()[0], 245028u);
    EXPECT_EQ(GetFocus(), atlasState.grid);
    typeKey(Qt::Key_End);
    pump();
    EXPECT_EQ(page().back(), 1048572u);
    EXPECT_EQ(page().size(), 12u);
    // Escape closes the atlas.
    typeKey(Qt::Key_Escape);
    pump();
    EXPECT_FALSE(IsWindow(atlasWindow));
    EXPECT_EQ(atlasWindow, 0);
}

TEST_F(AtlasTest, AClickTakesTheRuleAndADoubleClickClosesTheAtlasToo) {
    openAtlas();
    waitForPage();
    const std::vector<uint32_t> shown = page();
    const uint32_t before = mainCode();
    for (int slot : {1, 2}) {
        const POINT at = slotOnSurface(slot);
        plat::mouseInput(atlasWindow, slot == 1 ? plat::MouseEvent::LeftDown : plat::MouseEvent::LeftDoubleClick,
                         at.x + 10, at.y + 10);
        plat::mouseInput(atlasWindow, plat::MouseEvent::LeftUp, at.x + 10, at.y + 10);
        pump();
        EXPECT_EQ(mainCode(), shown[static_cast<size_t>(slot)]);
        EXPECT_EQ(title(), "STRATILE - Rule " + digitsFromRule(ruleFromCode(shown[static_cast<size_t>(slot)])));
        EXPECT_EQ(IsWindow(atlasWindow) != 0, slot == 1);
    }
    // The atlas's rules are visits like any other.
    EXPECT_EQ(ruleHistory.codes, (std::vector<uint32_t>{before, shown[1], shown[2]}));
    command(CM_BACK);
    EXPECT_EQ(mainCode(), shown[1]);
}

TEST_F(AtlasTest, ResizingChangesTheColumnsAndTheScrollBarReachesAcrossTheList) {
    openAtlas({true, ClassFilter::Any, AtlasOrder::Code});
    waitForPage();
    RECT r;
    GetWindowRect(atlasWindow, &r);
    MoveWindow(atlasWindow, r.left, r.top, r.right - r.left + kThumbWidth + kThumbGap, r.bottom - r.top, TRUE);
    waitForPage();
    EXPECT_EQ(atlasState.columns, 5);
    EXPECT_EQ(page().size(), 15u);
    int low = -1, high = -1;
    GetScrollRange(atlasState.scroll, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, kScrollMax);
    // The thumb halfway is the middle of the 262,144 rules, at a row's start.
    plat::controlScrolled(atlasState.scroll, SB_THUMBPOSITION, kScrollMax / 2);
    waitForPage();
    EXPECT_NEAR(page()[0] / 4.0, 131072, 8);
    EXPECT_EQ(page()[0] / 4 % 5, 0u);
    EXPECT_NEAR(GetScrollPos(atlasState.scroll, SB_CTL), kScrollMax / 2, 2);
    const uint32_t first = page()[0];
    plat::controlScrolled(atlasState.scroll, SB_PAGEDOWN, 0);
    pump();
    EXPECT_EQ(page()[0], first + 15 * 4);
    plat::controlScrolled(atlasState.scroll, SB_LINEUP, 0);
    pump();
    EXPECT_EQ(page()[0], first + 10 * 4);
}

TEST_F(AtlasTest, MemoryStaysWithThePageAndASmallCacheWhereverItGoes) {
    openAtlas({false, ClassFilter::Any, AtlasOrder::Code});
    waitForPage();
    for (int i = 0; i < 12; ++i) {
        SendMessage(atlasState.grid, WM_KEYDOWN, VK_NEXT, 0);
        waitForPage();
        EXPECT_LE(atlasState.cache.size(), 12u + 64u);
    }
    EXPECT_EQ(page()[0], 144u);
    // Back a page: still cached, nothing to compute.
    SendMessage(atlasState.grid, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_TRUE(pageReady());
}
