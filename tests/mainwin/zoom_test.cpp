// Zoom mode: the command and the toolbar button, the cross-hair over the
// picture, the capture of a double-clicked patch and the dialog that shows it.
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>

#include <QCursor>

#include "controls/toolbar.h"
#include "mainwin/zoom.h"
#include "platform/core/input.h"
#include "platform/qt/views.h"
#include "platform/resource.h"
#include "program_fixture.h"

namespace {

using Block = std::array<uint8_t, kZoomBytes>;

class ZoomTest : public ProgramTest {
protected:
    HCURSOR cross() { return LoadCursor(0, IDC_CROSS); }
    HCURSOR arrow() { return LoadCursor(0, IDC_ARROW); }
    bool buttonChecked() { return SendMessage(toolbarWindow, TBAR_ISCHECKED, CM_ZOOM, 0) == TBST_CHECKED; }
    Qt::CursorShape shown() { return testsupport::qtBackend()->topLevelFor(mainWindow)->view()->cursor().shape(); }

    void moveTo(int x, int y) {
        plat::mouseInput(mainWindow, plat::MouseEvent::Move, x, y);
        pump();
    }
    void doubleClick(int x, int y) {
        plat::mouseInput(mainWindow, plat::MouseEvent::LeftDoubleClick, x, y);
        pump();
    }

    // Double-clicks at (x, y) and takes the block the dialog was given; `look`
    // may inspect the dialog before OK ends it.
    Block capture(int x, int y, std::function<void(HWND)> look = {}) {
        Block block{};
        bool opened = false;
        script->onModal([&](HWND dialog) {
            opened = true;
            EXPECT_NE(zoom.zoomPixels, nullptr);
            if (zoom.zoomPixels) std::copy(zoom.zoomPixels, zoom.zoomPixels + kZoomBytes, block.begin());
            if (look) look(dialog);
            if (IsWindow(dialog) && IsWindowVisible(dialog)) PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        doubleClick(x, y);
        EXPECT_TRUE(opened);
        EXPECT_EQ(zoom.zoomPixels, nullptr) << "the closed dialog's block is still named";
        return block;
    }

    // The palette index of a surface pixel, found here without the program's help.
    static uint8_t indexOf(COLORREF c) {
        static const std::array<COLORREF, 16> palette{
            RGB(0, 0, 0),       RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
            RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
            RGB(192, 192, 192), RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
            RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(128, 128, 128)};
        for (uint8_t k = 0; k < 16; ++k)
            if (palette[k] == c) return k;
        return 16;
    }

    // Bytes of the global heap in use, found with the heap limit.
    static size_t globalInUse() {
        size_t low = 0, high = size_t{1} << 26;  // the first limit that lets one byte through
        while (low < high) {
            size_t mid = (low + high) / 2;
            plat::setHeapLimits(mid + 1, 0);
            HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, 1);
            if (probe) {
                GlobalFree(probe);
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        plat::setHeapLimits(0, 0);
        return low;
    }
};

TEST_F(ZoomTest, TheCommandTwiceRestoresTheCursorAndUnchecksTheButton) {
    HCURSOR before = LoadCursor(0, IDC_WAIT);
    SetCursor(before);
    command(CM_ZOOM);
    EXPECT_EQ(automaton.zoomMode, 1);
    EXPECT_EQ(GetCursor(), cross());
    EXPECT_EQ(zoom.zoomCursor, cross());
    EXPECT_EQ(zoom.savedCursor, before);
    EXPECT_TRUE(buttonChecked());
    EXPECT_EQ(shown(), Qt::CrossCursor);
    command(CM_ZOOM);
    EXPECT_EQ(automaton.zoomMode, 0);
    EXPECT_EQ(GetCursor(), before);
    EXPECT_FALSE(buttonChecked());
    EXPECT_EQ(shown(), Qt::WaitCursor);
    // The menu item never gets a check mark.
    EXPECT_EQ(GetMenuState(GetMenu(mainWindow), CM_ZOOM, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(ZoomTest, TheToolbarButtonAndTheMenuItemSwitchTheSameMode) {
    // Zoom's button is the tenth, its left edge at 216 of the toolbar's client area.
    auto clickButton = [&] {
        plat::mouseInput(mainWindow, plat::MouseEvent::LeftDown, 1 + 216 + 12, 1 + 12);
        plat::mouseInput(mainWindow, plat::MouseEvent::LeftUp, 1 + 216 + 12, 1 + 12);
        pump();
    };
    auto chooseMenu = [&] {
        plat::menuCommand(mainWindow, CM_ZOOM);
        pump();
    };
    clickButton();
    EXPECT_EQ(automaton.zoomMode, 1);
    EXPECT_TRUE(buttonChecked());
    EXPECT_EQ(GetCursor(), cross());
    chooseMenu();
    EXPECT_EQ(automaton.zoomMode, 0);
    EXPECT_FALSE(buttonChecked());
    EXPECT_NE(GetCursor(), cross());
    chooseMenu();
    EXPECT_EQ(automaton.zoomMode, 1);
    EXPECT_TRUE(buttonChecked());
    clickButton();
    EXPECT_EQ(automaton.zoomMode, 0);
    EXPECT_FALSE(buttonChecked());
}

TEST_F(ZoomTest, TheCrossHairFollowsThePreviousMoveAndShowsOnlyBelowTheToolbar) {
    command(CM_ZOOM);
    SetCursor(arrow());
    // The first move into the picture is judged by the row before it (0).
    moveTo(100, 300);
    EXPECT_EQ(zoom.lastMouseY, 300);
    EXPECT_EQ(GetCursor(), arrow());
    moveTo(100, 301);
    EXPECT_EQ(GetCursor(), cross());
    EXPECT_EQ(shown(), Qt::CrossCursor);
    // Over the toolbar: its own arrow, and the row it passes on is its own.
    moveTo(100, 10);
    EXPECT_EQ(GetCursor(), arrow());
    EXPECT_EQ(zoom.lastMouseY, 9);
    moveTo(100, 11);
    EXPECT_EQ(GetCursor(), arrow());
    EXPECT_EQ(shown(), Qt::ArrowCursor);
    // topRow itself is not below it; the row after is.
    moveTo(100, automaton.topRow);
    moveTo(100, automaton.topRow);
    EXPECT_EQ(GetCursor(), arrow());
    moveTo(100, automaton.topRow + 1);
    moveTo(100, automaton.topRow + 1);
    EXPECT_EQ(GetCursor(), cross());

    // The results: 0 when the cross-hair is set, else the default's.
    const LPARAM client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(SendMessage(mainWindow, WM_SETCURSOR, mainWindow, client), 0);
    SetCursor(arrow());
    EXPECT_EQ(SendMessage(mainWindow, WM_SETCURSOR, mainWindow, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), FALSE);
    EXPECT_EQ(GetCursor(), arrow());
    // A row above the client area is negative, not a large one.
    EXPECT_EQ(SendMessage(mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(100, static_cast<WORD>(-5))), 0);
    EXPECT_EQ(zoom.lastMouseY, -5);
    EXPECT_EQ(SendMessage(mainWindow, WM_SETCURSOR, mainWindow, client), TRUE);
    EXPECT_EQ(GetCursor(), arrow());
    // Zoom off: the class cursor everywhere.
    command(CM_ZOOM);
    moveTo(100, 300);
    moveTo(100, 301);
    EXPECT_EQ(GetCursor(), arrow());
}

TEST_F(ZoomTest, ACaptureOfThePictureInTheInitialColoursHoldsTheirIndexesPixelForPixel) {
    command(CM_RUN);
    passes(120);
    command(CM_PAUSE);
    command(CM_ZOOM);
    const int x = 301, y = 40;
    Block block = capture(x, y);
    std::set<int> seen;
    for (int r = 0; r < kZoomSide; ++r)
        for (int c = 0; c < kZoomSide; ++c) {
            uint8_t b = block[static_cast<size_t>(r * kZoomSide + c)];
            ASSERT_EQ(b, indexOf(pixel(x + c, y + r))) << r << "," << c;
            seen.insert(b);
        }
    EXPECT_TRUE(std::includes(std::set<int>{0, 1, 5, 7}.begin(), std::set<int>{0, 1, 5, 7}.end(), seen.begin(),
                              seen.end()));
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(automaton.zoomMode, 1);  // on across captures
}

TEST_F(ZoomTest, PixelsBeyondTheRightOrBottomEdgeAreNoPaletteColour) {
    command(CM_ZOOM);
    const int w = clientWidth(), h = clientHeight();
    for (POINT at : {POINT{w - 10, 100}, POINT{100, h - 20}, POINT{w - 1, h - 1}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        Block block = capture(at.x, at.y);
        for (int r = 0; r < kZoomSide; ++r)
            for (int c = 0; c < kZoomSide; ++c) {
                bool beyond = at.x + c >= w || at.y + r >= h;
                ASSERT_EQ(block[static_cast<size_t>(r * kZoomSide + c)], beyond ? 16 : 7) << r << "," << c;
            }
    }
}

TEST_F(ZoomTest, TheDialogDrawsByteRowColumnAtFourTimesColumnAndRow) {
    // A patch that differs under mirroring and turning, with colours outside
    // the palette among it.
    const int x0 = 200, y0 = 100;
    auto index = [](int r, int c) { return (3 * r + 5 * c + r * c) % 17; };
    HDC dc = GetDC(mainWindow);
    for (int r = 0; r < kZoomSide; ++r)
        for (int c = 0; c < kZoomSide; ++c)
            SetPixel(dc, x0 + c, y0 + r, index(r, c) < 16 ? PaletteTable[index(r, c)] : RGB(1, 2, 3));
    ReleaseDC(mainWindow, dc);
    command(CM_ZOOM);

    Block block = capture(x0, y0, [&](HWND dialog) {
        MSG msg;
        while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
        const plat::Surface& s = *plat::windowSurface(dialog);
        const int ox = plat::dialogUnitsToPixelsX(10), oy = plat::dialogUnitsToPixelsY(10);
        // The whole grid is inside the dialog's client area and clear of OK.
        ASSERT_GE(s.width, ox + 201);
        ASSERT_GE(s.height, oy + 201);
        RECT ok, dialogRect;
        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
        GetWindowRect(dialog, &dialogRect);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_GE(ok.top - origin.y, oy + 201) << "OK covers the grid";
        auto at = [&](int x, int y) { return s.row(y)[x]; };
        for (int r = 0; r < kZoomSide; ++r)
            for (int c = 0; c < kZoomSide; ++c) {
                const int i = index(r, c);
                // A colour outside the palette: a dark grey X on light grey,
                // unlike any state's solid colour.
                auto fill = [&](int dx, int dy) {
                    if (i < 16) return PaletteTable[i];
                    return dx == dy || dx + dy == 4 ? RGB(128, 128, 128) : RGB(192, 192, 192);
                };
                const int left = ox + 4 * c, top = oy + 4 * r;
                for (int dy = 1; dy <= 3; ++dy)
                    for (int dx = 1; dx <= 3; ++dx)
                        ASSERT_EQ(at(left + dx, top + dy), fill(dx, dy)) << "cell " << r << "," << c;
                for (int d = 0; d <= 4; ++d) {
                    ASSERT_EQ(at(left + d, top), RGB(0, 0, 0)) << "top outline of " << r << "," << c;
                    ASSERT_EQ(at(left, top + d), RGB(0, 0, 0)) << "left outline of " << r << "," << c;
                }
            }
        // The last cells' right and bottom outlines close the grid; past them
        // lies the box's white background.
        for (int d = 0; d < 201; ++d) {
            EXPECT_EQ(at(ox + 200, oy + d), RGB(0, 0, 0)) << d;
            EXPECT_EQ(at(ox + d, oy + 200), RGB(0, 0, 0)) << d;
            EXPECT_EQ(at(ox + 201, oy + d), RGB(255, 255, 255)) << d;
            EXPECT_EQ(at(ox + d, oy + 201), RGB(255, 255, 255)) << d;
        }
    });
    for (int r = 0; r < kZoomSide; ++r)
        for (int c = 0; c < kZoomSide; ++c)
            ASSERT_EQ(block[static_cast<size_t>(r * kZoomSide + c)], index(r, c)) << r << "," << c;
}

TEST_F(ZoomTest, OkAndEscapeCloseTheDialogAndGiveTheBlockBack) {
    command(CM_ZOOM);
    const size_t before = globalInUse();
    // Room for exactly one block: each capture needs the one before it freed.
    plat::setHeapLimits(before + kZoomBytes, 0);
    for (bool escape : {false, true}) {
        HWND seen = 0;
        script->onModal([&](HWND dialog) {
            seen = dialog;
            char caption[64];
            GetWindowText(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "STRATILE Zoom Feature");
            EXPECT_FALSE(IsWindowEnabled(mainWindow));
            // The cursor is one for all windows, new ones included.
            EXPECT_EQ(testsupport::qtBackend()->topLevelFor(dialog)->view()->cursor().shape(), Qt::CrossCursor);
            if (escape)
                plat::keyInput(dialog, true, VK_ESCAPE);
            else
                plat::controlClicked(GetDlgItem(dialog, IDOK));
        });
        doubleClick(120, 200);
        ASSERT_NE(seen, 0);
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
    }
    EXPECT_EQ(globalInUse(), before);
}

TEST_F(ZoomTest, ADoubleClickWithZoomOffDoesNothing) {
    const size_t before = globalInUse();
    doubleClick(120, 200);  // the strict script fails on any dialog or box
    EXPECT_TRUE(script->modalDialogs.empty());
    EXPECT_EQ(globalInUse(), before);
    EXPECT_EQ(automaton.runState, Paused);
}

TEST_F(ZoomTest, NoMemoryForTheBlockGivesTheMessageAndNoDialog) {
    command(CM_ZOOM);
    plat::setHeapLimits(globalInUse() + kZoomBytes - 1, 0);
    script->answerMessageBox(IDOK);
    HWND focus = GetFocus();
    doubleClick(120, 200);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text, "Insufficient memory for zoom");
    EXPECT_EQ(script->boxes[0].caption, "Stratile");
    EXPECT_EQ(script->boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(script->boxes[0].owner, focus);
    EXPECT_TRUE(script->modalDialogs.empty());
    EXPECT_EQ(automaton.zoomMode, 1);
}

TEST_F(ZoomTest, StartUpRegistersTheZoomBoxAndTheResetForgetsZoom) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(appInstance, "ZoomBox", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, ZoomBoxWndProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hIcon, 0);
    EXPECT_EQ(wc.hCursor, arrow());
    EXPECT_EQ(wc.hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(wc.lpszMenuName, nullptr);

    command(CM_ZOOM);
    moveTo(100, 300);
    DestroyWindow(mainWindow);
    pump();
    resetProgramState();
    EXPECT_EQ(automaton.zoomMode, 0);
    EXPECT_EQ(zoom.zoomCursor, 0);
    EXPECT_EQ(zoom.savedCursor, 0);
    EXPECT_EQ(zoom.lastMouseY, 0);
    EXPECT_EQ(zoom.zoomPixels, nullptr);
}

}  // namespace
