/*
 * Exercises the gauge control end to end. It covers class registration and the one-time probe of
 * the display that sets the default colours and whether the 3D look is allowed. It also checks the
 * per-window record and its get/set messages, the painted pixels of the flat and 3D looks, the
 * bevel and band drawing helpers on their own, how much is repainted after each message, and the
 * frame window that creates and feeds a gauge. Every pixel check goes through the fixture, which
 * reads the top-level window's surface rather than asking the window to paint.
 */
#include "gauge_fixture.h"

#include <cstring>

namespace {

// Red is never painted by the bevel or band code, so any pixel still red was left untouched.
constexpr COLORREF kMarker = RGB(255, 0, 0);

// A small bitmap in a memory DC, filled with the marker colour, for drawing
// the bevel pieces on their own.
class Canvas {
public:
    // The bitmap is made compatible with the screen so GetPixel returns the same colour values the
    // gauge code paints. It is filled with the marker so untouched pixels read as '.'.
    Canvas(int w, int h) : w_(w), h_(h) {
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc, bitmap_);
        HBRUSH marker = CreateSolidBrush(kMarker);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, marker);
        DeleteObject(marker);
    }
    // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    ~Canvas() {
        SelectObject(dc, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    // Rows of letters: W white, G grey, F button face, K black, '.' untouched.
    ::testing::AssertionResult shows(const std::vector<std::string>& rows) {
        // Needs h_ rows of at least w_ letters each. Any letter other than W, G, F and K, not just
        // '.', stands for the marker.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                COLORREF want = kMarker;
                switch (rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
                case 'W': want = kWhite; break;
                case 'G': want = kGrey; break;
                case 'F': want = kFace; break;
                case 'K': want = kBlack; break;
                default: break;
                }
                if (GetPixel(dc, x, y) != want)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                         << GetPixel(dc, x, y) << ", want " << want;
            }
        return ::testing::AssertionSuccess();
    }
    // Public so the bevel functions can draw into it directly.
    HDC dc;

private:
    int w_, h_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// ---- the class and its probe -------------------------------------------------------

TEST_F(GaugeTest, TheClassIsRegisteredOnceWithTheDisplayProbedThen) {
    // Returns 1 once the class is registered and the display is probed.
    ASSERT_EQ(registerGaugeClass(1), 1);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(1, "ProgressGauge", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, gaugeWndProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    // Two bytes of window data hold one word: the handle of the gauge's local record, read back
    // with GetWindowWord(g, 0) below.
    EXPECT_EQ(wc.cbWndExtra, 2);
    EXPECT_EQ(wc.hIcon, 0);
    EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_ARROW));
    // COLOR_WINDOW + 1 is the usual way to give a system colour as a class brush.
    EXPECT_EQ(wc.hbrBackground, COLOR_WINDOW + 1);
    // Our display has 16 colours.
    EXPECT_EQ(defaultBarColour, kBlue);
    EXPECT_EQ(defaultBackColour, kWhite);
    EXPECT_EQ(gaugeCan3D, 1);

    // Not probed again.
    plat::setDisplayColours({1, 1, 2});
    // A second call finds the class already registered and succeeds without probing again. A
    // changed display therefore leaves the earlier defaults in place.
    EXPECT_EQ(registerGaugeClass(1), 1);
    EXPECT_EQ(defaultBarColour, kBlue);
    EXPECT_EQ(gaugeCan3D, 1);
}

TEST_F(GaugeTest, DisplaysOfFewerThanEightColoursGetNoThreeDLookAndMonochromeSwapsTheDefaults) {
    struct Case {
        plat::DisplayColours display;
        COLORREF bar, back;
        WORD can3D;
    };
    // Only {1, 1, 2} swaps the defaults to a white bar on black. {4, 1, 7} and {8, 1, -1} keep
    // blue on white but lose the 3D look, while {1, 4, 16} and {8, 1, 8} keep it.
    for (const Case& c : {Case{{1, 1, 2}, kWhite, kBlack, 0}, Case{{4, 1, 7}, kBlue, kWhite, 0},
                          Case{{1, 4, 16}, kBlue, kWhite, 1}, Case{{8, 1, 8}, kBlue, kWhite, 1},
                          Case{{8, 1, -1}, kBlue, kWhite, 0}}) {
        // Without a reset the class would not be probed again, as the previous test shows.
        resetGaugeClass();
        plat::setDisplayColours(c.display);
        ASSERT_EQ(registerGaugeClass(1), 1);
        EXPECT_EQ(defaultBarColour, c.bar) << c.display.numColours;
        EXPECT_EQ(defaultBackColour, c.back) << c.display.numColours;
        EXPECT_EQ(gaugeCan3D, c.can3D) << c.display.numColours;
    }
}

// Another class named "ProgressGauge" is registered first, so the gauge's own registration must
// fail.
TEST_F(GaugeTest, RegistrationFailsWhenTheClassNameIsTaken) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ProgressGauge";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A debug build stops at the second registration; a release build reports it.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(registerGaugeClass(1), 0), "registered twice");
    // The registered flag stays clear, so a later call would try again.
    EXPECT_EQ(gaugeClassRegistered, 0);
    // Removes the foreign class so it does not block later registrations.
    UnregisterClass("ProgressGauge", 0);
}

// ---- the record and its messages ---------------------------------------------------

TEST_F(GaugeTest, ANewGaugeShowsZeroPercentOverItsBackColourWithTheDefaults) {
    HWND g = makeGauge(0, 80, 24);
    EXPECT_EQ(send(g, GAUGE_GETRANGE), 100);
    EXPECT_EQ(send(g, GAUGE_GETPOSITION), 0);
    EXPECT_EQ(send(g, GAUGE_GETORIENTATION), 0);
    EXPECT_EQ(send(g, GAUGE_GETBEVELWIDTH), 2);
    EXPECT_EQ(send(g, GAUGE_GETBANDWIDTH), 2);
    EXPECT_EQ(static_cast<COLORREF>(send(g, GAUGE_GETBARCOLOUR)), kBlue);
    EXPECT_EQ(static_cast<COLORREF>(send(g, GAUGE_GETBACKCOLOUR)), kWhite);
    // A gauge with no font set reads back 0, meaning the system font.
    EXPECT_EQ(send(g, WM_GETFONT), 0);

    // The flat look draws a one-pixel black ring on the client edge, and the bar fills everything
    // inside it.
    EXPECT_TRUE(ringIs(g, {0, 0, 80, 24}, kBlack));
    const RECT bar{1, 1, 79, 23};
    // At 0 % the filled rectangle is empty (left equals right). The text offset is 1, the width of
    // the ring.
    EXPECT_TRUE(barShows(g, bar, {1, 1, 1, 23}, "  0%", textPosition(bar, "  0%", 1), kBlue, kWhite));
}

TEST_F(GaugeTest, ARangeOfZeroCountsAsOneAndAPositionPastTheRangeAsFull) {
    struct Case {
        WORD range, position;
        const char* text;
        bool full;
    };
    HWND g = makeGauge(0, 80, 24);
    const RECT bar{1, 1, 79, 23};
    for (const Case& c : {Case{0, 0, "  0%", false}, Case{0, 1, "100%", true}, Case{0, 65535, "100%", true},
                          Case{100, 150, "100%", true}, Case{100, 100, "100%", true}}) {
        send(g, GAUGE_SETRANGE, c.range);
        send(g, GAUGE_SETPOSITION, c.position);
        EXPECT_EQ(send(g, GAUGE_GETRANGE), c.range);
        EXPECT_EQ(send(g, GAUGE_GETPOSITION), c.position);
        const RECT filled = c.full ? bar : RECT{1, 1, 1, 23};
        EXPECT_TRUE(barShows(g, bar, filled, c.text, textPosition(bar, c.text, 1), kBlue, kWhite))
            << c.range << " " << c.position;
    }
}

TEST_F(GaugeTest, EachOrientationFillsFromItsEdgeAndOthersFillFromTheLeft) {
    struct Case {
        WORD orientation;
        RECT filled;
    };
    // Inner part 62 x 32; one third is 20 across (62 / 3 truncated) and 10 down.
    HWND g = makeGauge(0, 64, 34);
    const RECT bar{1, 1, 63, 33};
    send(g, GAUGE_SETRANGE, 3);
    send(g, GAUGE_SETPOSITION, 1);
    // Orientation 1 fills from the right, 63 - 20 = 43. Orientation 2 fills from the bottom, 33 -
    // 10 = 23. Orientation 3 fills from the top. 7 and 0xFFFF are stored as sent but fill from the
    // left like 0.
    for (const Case& c : {Case{0, {1, 1, 21, 33}}, Case{1, {43, 1, 63, 33}}, Case{2, {1, 23, 63, 33}},
                          Case{3, {1, 1, 63, 11}}, Case{7, {1, 1, 21, 33}}, Case{0xFFFF, {1, 1, 21, 33}}}) {
        send(g, GAUGE_SETORIENTATION, c.orientation);
        EXPECT_EQ(send(g, GAUGE_GETORIENTATION), c.orientation);
        EXPECT_TRUE(barShows(g, bar, c.filled, " 33%", textPosition(bar, " 33%", 1), kBlue, kWhite))
            << "orientation " << c.orientation;
    }
}

TEST_F(GaugeTest, DeltaPositionAddsModulo65536) {
    HWND g = makeGauge(0, 80, 24);
    send(g, GAUGE_SETPOSITION, 5);
    // The position is a 16-bit word: 5 + 65535 = 65540, which wraps to 4.
    send(g, GAUGE_DELTAPOSITION, 65535);
    EXPECT_EQ(send(g, GAUGE_GETPOSITION), 4);
    const RECT bar{1, 1, 79, 23};
    // 4 % of 78 pixels is 3.
    EXPECT_TRUE(barShows(g, bar, {1, 1, 4, 23}, "  4%", textPosition(bar, "  4%", 1), kBlue, kWhite));
    send(g, GAUGE_DELTAPOSITION, 2);
    // 4 + 2 = 6 with no wrap.
    EXPECT_EQ(send(g, GAUGE_GETPOSITION), 6);
}

TEST_F(GaugeTest, ColourMessagesPairUpAndShowOnlyAtTheNextRepaint) {
    HWND g = makeGauge(0, 80, 24);
    const std::vector<COLORREF> before = snapshot(g);
    EXPECT_EQ(send(g, GAUGE_SETBACKCOLOUR, 0, RGB(1, 2, 3)), 0);
    // The raw message WM_USER + 7 reads back the back colour and WM_USER + 9 the bar colour,
    // pairing each getter with its setter.
    EXPECT_EQ(static_cast<COLORREF>(send(g, WM_USER + 7)), RGB(1, 2, 3));
    EXPECT_EQ(send(g, GAUGE_SETBARCOLOUR, 0, RGB(200, 100, 50)), 0);
    EXPECT_EQ(static_cast<COLORREF>(send(g, WM_USER + 9)), RGB(200, 100, 50));
    paintAll();
    // The setters do not invalidate the gauge, so dispatching every pending message leaves every
    // pixel as it was.
    EXPECT_EQ(snapshot(g), before);

    send(g, GAUGE_SETPOSITION, 50);
    const RECT bar{1, 1, 79, 23};
    // The position message repaints, and only now do the new colours show. 50 % of 78 pixels is
    // 39, so the fill ends at 40.
    EXPECT_TRUE(barShows(g, bar, {1, 1, 40, 23}, " 50%", textPosition(bar, " 50%", 1), RGB(200, 100, 50), RGB(1, 2, 3)));
}

TEST_F(GaugeTest, TheSystemFontReadsAsNoFontAndTheRedrawFlagRepaintsAtOnce) {
    HWND g = makeGauge(0, 80, 24);
    EXPECT_EQ(send(g, WM_GETFONT), 0);
    // Passing the stock system font stores no font, so WM_GETFONT still reads 0.
    EXPECT_EQ(send(g, WM_SETFONT, GetStockObject(SYSTEM_FONT), 0), 0);
    EXPECT_EQ(send(g, WM_GETFONT), 0);

    // Marks a ring pixel. A zero redraw flag must leave it, and a low word of 1 must repaint at
    // once, turning it black again.
    poke(g, 0, 0, kMarker);
    send(g, WM_SETFONT, 0, 0);
    EXPECT_EQ(at(g, 0, 0), kMarker);
    send(g, WM_SETFONT, 0, MAKELPARAM(1, 0));
    EXPECT_EQ(at(g, 0, 0), kBlack);
}

TEST_F(GaugeTest, AGaugeWhoseRecordCannotBeMadeIsNotCreated) {
    ASSERT_EQ(registerGaugeClass(1), 1);
    plat::setHeapLimits(0, 1);  // the local heap is full
    // The window's record cannot be allocated, and creation fails with no child left behind.
    EXPECT_EQ(CreateWindow("ProgressGauge", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, 0, 1, nullptr), 0);
    plat::setHeapLimits(0, 0);
    EXPECT_TRUE(plat::findWindow(parent)->children.empty());
    HWND g = CreateWindow("ProgressGauge", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, 0, 1, nullptr);
    ASSERT_NE(g, 0);
    // Window word 0 holds the record's local handle, sized exactly for a GaugeInfo.
    const HLOCAL block = GetWindowWord(g, 0);
    EXPECT_NE(block, 0);
    EXPECT_EQ(LocalSize(block), sizeof(GaugeInfo));
    DestroyWindow(g);
    // A size of 0 after DestroyWindow shows the block was freed.
    EXPECT_EQ(LocalSize(block), 0u) << "the record is freed with its window";
}

// ---- the looks ---------------------------------------------------------------------

TEST_F(GaugeTest, ThreeDLookPutsTheBarElevenPixelsInWithTheTextThreePixelsOffCentre) {
    HWND g = makeGauge(GAUGE_STYLE_3D, 120, 40);
    // Across the middle, from each edge: black frame, raised bevel (white
    // left, grey right), a gap of class background, the band, a gap, the
    // sunken bevel (grey left, white right), a gap, the black frame of the bar.
    const std::string fromLeft = "KWWWFFWGGWK", fromRight = "KGGWFFWWWWK";
    // Any letter other than K, G and F is white, the class background of the gap pixels.
    auto colourOf = [](char c) { return c == 'K' ? kBlack : c == 'G' ? kGrey : c == 'F' ? kFace : kWhite; };
    // The same eleven-pixel strings are checked along the middle row and the middle column, inward
    // from each of the four edges.
    for (int i = 0; i < 11; ++i) {
        const COLORREF near = colourOf(fromLeft[static_cast<size_t>(i)]);
        const COLORREF far = colourOf(fromRight[static_cast<size_t>(i)]);
        EXPECT_EQ(at(g, i, 20), near) << "x " << i;
        EXPECT_EQ(at(g, 60, i), near) << "y " << i;
        EXPECT_EQ(at(g, 119 - i, 20), far) << "x " << 119 - i;
        EXPECT_EQ(at(g, 60, 39 - i), far) << "y " << 39 - i;
    }
    // The bar is 98 x 18 pixels, starting 11 pixels in from every edge.
    const RECT bar{11, 11, 109, 29};
    SIZE s = textSize("  0%");
    const POINT text = textPosition(bar, "  0%", 8);
    // With offset 8 the text sits at half the slack plus 8, measured from the client origin, while
    // the bar starts at 11. That puts the text 3 pixels left of and above true centre.
    EXPECT_EQ(text.x, (98 - s.cx) / 2 + 8);
    EXPECT_TRUE(barShows(g, bar, {11, 11, 11, 29}, "  0%", text, kBlue, kWhite));

    send(g, GAUGE_SETPOSITION, 25);
    // 25 % of 98 is 24.5, truncated to 24, so the fill ends at 11 + 24 = 35.
    EXPECT_TRUE(barShows(g, bar, {11, 11, 35, 29}, " 25%", textPosition(bar, " 25%", 8), kBlue, kWhite));
}

TEST_F(GaugeTest, OnADisplayOfFewerThanEightColoursTheThreeDStyleIsDrawnFlat) {
    // With the 3D look not allowed, the 3D style falls back to the flat ring and bar with text
    // offset 1. 50 % of 118 is 59, ending the fill at 60.
    plat::setDisplayColours({4, 1, 4});
    HWND g = makeGauge(GAUGE_STYLE_3D, 120, 40);
    EXPECT_TRUE(ringIs(g, {0, 0, 120, 40}, kBlack));
    const RECT bar{1, 1, 119, 39};
    send(g, GAUGE_SETPOSITION, 50);
    EXPECT_TRUE(barShows(g, bar, {1, 1, 60, 39}, " 50%", textPosition(bar, " 50%", 1), kBlue, kWhite));

    DestroyWindow(g);  // the class is probed again once no gauge uses it
    resetGaugeClass();
    plat::setDisplayColours({1, 1, 2});
    HWND mono = makeGauge(GAUGE_STYLE_3D, 120, 40, 200, 20);
    // The monochrome probe swaps the defaults, so the bar colour is white and the back is black.
    // At 0 % the whole bar shows the black back.
    EXPECT_TRUE(barShows(mono, bar, {1, 1, 1, 39}, "  0%", textPosition(bar, "  0%", 1), kWhite, kBlack));
}

TEST_F(GaugeTest, BevelEdgesAreTheDescribedPolygons) {
    {
        Canvas c(8, 6);
        drawBevelFrame(c.dc, {0, 0, 8, 6}, 2, BEVEL_RAISED);
        // With width 2 the raised frame is white on top and left and grey on the bottom and right.
        // At the top-right and bottom-left corners the two colours meet on a diagonal.
        EXPECT_TRUE(c.shows({"WWWWWWWG", "WWWWWWGG", "WW....GG", "WW....GG", "WGGGGGGG", "GGGGGGGG"}));
    }
    {
        Canvas c(6, 4);
        drawBevelFrame(c.dc, {0, 0, 6, 4}, 1, BEVEL_RAISED);
        EXPECT_TRUE(c.shows({"WWWWWG", "W....G", "W....G", "GGGGGG"}));
    }
    {
        Canvas c(6, 4);
        drawBevelFrame(c.dc, {0, 0, 6, 4}, 1, BEVEL_SUNKEN);
        // Sunken swaps the colours: grey on top and left, white on the bottom and right.
        EXPECT_TRUE(c.shows({"GGGGGW", "G....W", "G....W", "WWWWWW"}));
    }
    {
        // Only the first of top, bottom, left, right counts; width 0 or no
        // edge flag draws nothing; the brush and pen are given back.
        Canvas c(6, 4);
        HGDIOBJ brush = SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SelectObject(c.dc, brush);
        // Bottom outranks left here. A bottom edge at y = 0 paints the row above it, off the
        // canvas, which is why nothing shows.
        drawBevelEdge(c.dc, 0, 0, 6, 1, BEVEL_LEFT | BEVEL_BOTTOM | BEVEL_SUNKEN);
        drawBevelEdge(c.dc, 0, 0, 6, 0, BEVEL_TOP);
        drawBevelEdge(c.dc, 0, 0, 6, 2, BEVEL_RAISED);
        drawBevelFrame(c.dc, {0, 0, 6, 4}, 0, BEVEL_RAISED);
        EXPECT_TRUE(c.shows({"......", "......", "......", "......"}));
        drawBevelEdge(c.dc, 0, 4, 6, 1, BEVEL_LEFT | BEVEL_BOTTOM | BEVEL_SUNKEN);
        // The same edge at y = 4 paints row 3 in white (sunken bottom). It is 5 pixels long
        // because the right end is cut on the diagonal.
        EXPECT_TRUE(c.shows({"......", "......", "......", "WWWWW."}));
        EXPECT_EQ(SelectObject(c.dc, brush), brush) << "the previous brush is selected again";
    }
}

TEST_F(GaugeTest, TheBandFillsItsWidthAlongEachEdgeInButtonFace) {
    Canvas c(8, 7);
    SetBkColor(c.dc, RGB(9, 9, 9));
    // The band paints in button face, and the DC's background colour is restored afterwards.
    drawBevelBand(c.dc, {0, 0, 8, 7}, 2);
    EXPECT_TRUE(c.shows({"FFFFFFFF", "FFFFFFFF", "FF....FF", "FF....FF", "FF....FF", "FFFFFFFF", "FFFFFFFF"}));
    EXPECT_EQ(GetBkColor(c.dc), RGB(9, 9, 9));
    // Width 0 paints nothing, even inside the band's own hole.
    drawBevelBand(c.dc, {2, 2, 6, 5}, 0);
    EXPECT_TRUE(c.shows({"FFFFFFFF", "FFFFFFFF", "FF....FF", "FF....FF", "FF....FF", "FFFFFFFF", "FFFFFFFF"}));
}

// ---- what is repainted when ----------------------------------------------------------

TEST_F(GaugeTest, PositionMessagesRepaintTheInnerPartAndWidthMessagesTheWhole) {
    HWND g = makeGauge(GAUGE_STYLE_3D, 120, 40);
    // Index 7 of the middle row is the sunken bevel's grey, and index 9 is a white gap pixel.
    poke(g, 7, 20, kMarker);   // sunken bevel, outside the inner part's repaint
    poke(g, 9, 20, kMarker);   // a gap pixel inside it: painting never covers it
    poke(g, 50, 20, kMarker);  // the bar
    // A position change repaints the inner part without erasing. The bevel pixel and the uncovered
    // gap pixel keep the marker, while the bar pixel is repainted.
    send(g, GAUGE_SETPOSITION, 10);
    EXPECT_EQ(at(g, 7, 20), kMarker);
    EXPECT_EQ(at(g, 9, 20), kMarker) << "the inner part is repainted without erasing";
    EXPECT_NE(at(g, 50, 20), kMarker);

    // Setting the same bevel width still repaints the whole gauge, bevels included, again without
    // erasing.
    send(g, GAUGE_SETBEVELWIDTH, 2);
    EXPECT_EQ(at(g, 7, 20), kGrey);
    EXPECT_EQ(at(g, 9, 20), kMarker) << "the whole is repainted without erasing";
    poke(g, 7, 20, kMarker);
    send(g, GAUGE_SETBANDWIDTH, 2);
    EXPECT_EQ(at(g, 7, 20), kGrey);
    // Both width messages paint before returning, so no update region is left.
    EXPECT_FALSE(GetUpdateRect(g, nullptr, FALSE)) << "painted before the message returned";
}

TEST_F(GaugeTest, AFlatBarIsRepaintedRightUpToItsFrame) {
    HWND g = makeGauge(0, 80, 24);
    send(g, GAUGE_SETPOSITION, 100);
    const RECT bar{1, 1, 79, 23};
    EXPECT_TRUE(barShows(g, bar, bar, "100%", textPosition(bar, "100%", 1), kBlue, kWhite));
    EXPECT_TRUE(ringIs(g, {0, 0, 80, 24}, kBlack));
}

TEST_F(GaugeTest, WiderBevelsAndBandMoveTheInnerPart) {
    HWND g = makeGauge(GAUGE_STYLE_3D, 120, 60);
    configureGauge(g, GAUGE_RIGHTTOLEFT, 4, 3, 1, RGB(10, 20, 30), RGB(240, 200, 0));
    EXPECT_EQ(send(g, GAUGE_GETORIENTATION), GAUGE_RIGHTTOLEFT);
    EXPECT_EQ(send(g, GAUGE_GETRANGE), 4);
    EXPECT_EQ(send(g, GAUGE_GETBANDWIDTH), 3);
    EXPECT_EQ(send(g, GAUGE_GETBEVELWIDTH), 1);
    send(g, GAUGE_SETPOSITION, 1);
    // In by 1 + (1 + 1) + (3 + 1) + (1 + 1) + 1 = 10; textOffset 2 + 3 + 2 = 7.
    const RECT bar{10, 10, 110, 50};
    // The bar's black frame is the ring one pixel outside the inner part.
    EXPECT_TRUE(ringIs(g, {9, 9, 111, 51}, kBlack));
    // 25 % of 100 pixels is 25, filled from the right: 110 - 25 = 85.
    EXPECT_TRUE(barShows(g, bar, {85, 10, 110, 50}, " 25%", textPosition(bar, " 25%", 7), RGB(240, 200, 0),
                         RGB(10, 20, 30)));
}

// ---- the progress window ----------------------------------------------------------------

class GaugeFrameTest : public GaugeTest {
protected:
    HWND frame = 0;

    void SetUp() override {
        GaugeTest::SetUp();
        // Only the frame class is registered here. Tests register the gauge class themselves when
        // they want one.
        registerGaugeFrameClass(1);
    }
    HWND makeFrame() {
        // Cleared first, so a zero afterwards shows the frame made no gauge.
        gaugeWindow = 0;
        frame = CreateWindow("GaugeFrame", "writing bitmap", 0, CW_USEDEFAULT, CW_USEDEFAULT, 300, 95, 0, 0, 1, nullptr);
        EXPECT_NE(frame, 0);
        return frame;
    }
};

TEST_F(GaugeFrameTest, TheFrameClassIsAPlainWhiteWindow) {
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(1, "GaugeFrame", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, GaugeFrameWndProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hIcon, 0);
    EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, GetStockObject(WHITE_BRUSH));
}

TEST_F(GaugeFrameTest, TheFramesGaugeShowsTheForwardedRangeAndPosition) {
    ASSERT_EQ(registerGaugeClass(1), 1);
    makeFrame();
    ASSERT_NE(gaugeWindow, 0);
    EXPECT_EQ(GetParent(gaugeWindow), frame);
    const plat::Window* w = plat::findWindow(gaugeWindow);
    // The gauge is 250 x 50; losing 11 pixels on each side leaves the 228 x 28 inner part used
    // below.
    EXPECT_EQ(w->rect.left, 25);
    EXPECT_EQ(w->rect.top, 10);
    EXPECT_EQ(w->rect.right, 275);
    EXPECT_EQ(w->rect.bottom, 60);
    EXPECT_TRUE(GetWindowLong(gaugeWindow, GWL_STYLE) & GAUGE_STYLE_3D);
    EXPECT_EQ(send(gaugeWindow, GAUGE_GETRANGE), 999);
    EXPECT_EQ(send(gaugeWindow, GAUGE_GETORIENTATION), GAUGE_LEFTTORIGHT);
    EXPECT_EQ(send(gaugeWindow, GAUGE_GETBEVELWIDTH), 2);
    EXPECT_EQ(send(gaugeWindow, GAUGE_GETBANDWIDTH), 2);
    EXPECT_EQ(static_cast<COLORREF>(send(gaugeWindow, GAUGE_GETBACKCOLOUR)), RGB(128, 128, 255));
    EXPECT_EQ(static_cast<COLORREF>(send(gaugeWindow, GAUGE_GETBARCOLOUR)), kBlue);

    // WM_USER forwards wParam to the gauge as its range and returns 0.
    EXPECT_EQ(send(frame, WM_USER, 480), 0);
    EXPECT_EQ(send(gaugeWindow, GAUGE_GETRANGE), 480);
    ShowWindow(frame, SW_SHOWNORMAL);
    UpdateWindow(frame);
    paintAll();
    EXPECT_EQ(at(frame, 5, 5), kWhite);
    // Inner part 228 x 28; position i of 480 fills i * 228 / 480 and shows i * 100 / 480 per cent.
    const RECT bar{11, 11, 239, 39};
    struct Case {
        WORD position;
        int fw;
        const char* text;
    };
    // 240 * 228 / 480 = 114 and 479 * 228 / 480 truncates to 227. 479 * 100 / 480 truncates to 99
    // %, and position 1 fills nothing and shows 0 %.
    for (const Case& c : {Case{240, 114, " 50%"}, Case{479, 227, " 99%"}, Case{1, 0, "  0%"}}) {
        // WM_USER + 2 forwards wParam to the gauge as its position.
        EXPECT_EQ(send(frame, WM_USER + 2, c.position), 0);
        EXPECT_EQ(send(gaugeWindow, GAUGE_GETPOSITION), c.position);
        EXPECT_TRUE(barShows(gaugeWindow, bar, {11, 11, 11 + c.fw, 39}, c.text, textPosition(bar, c.text, 8), kBlue,
                             RGB(128, 128, 255)))
            << c.position;
    }

    SetFocus(frame);
    SetFocus(parent);
    EXPECT_EQ(GetFocus(), frame) << "the frame takes the focus back";

    const HWND gauge = gaugeWindow;
    // Closing the frame destroys the gauge with it, but the global handle is not cleared.
    send(frame, WM_CLOSE);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsWindow(gauge));
    EXPECT_EQ(gaugeWindow, gauge) << "the handle of the last gauge stays";
}

TEST_F(GaugeFrameTest, WithoutTheGaugeClassTheFrameShowsNoGauge) {
    // SetUp reset the gauge class and did not register it, so the frame cannot create its gauge.
    makeFrame();
    EXPECT_EQ(gaugeWindow, 0);
    EXPECT_TRUE(plat::findWindow(frame)->children.empty());
    // The forwarding messages still return 0 with no gauge to receive them.
    EXPECT_EQ(send(frame, WM_USER, 100), 0);
    EXPECT_EQ(send(frame, WM_USER + 2, 50), 0);
    send(frame, WM_CLOSE);
    EXPECT_FALSE(IsWindow(frame));
}

}  // namespace
