// Buttons pixel by pixel: every look of the state table, in the default
// colours and in another scheme. Expectations are built from the frame table
// and the looks table, pixel by pixel, not with the drawing code.
#include "toolbar_fixture.h"

namespace toolbar_test {
namespace {

struct Scheme {
    COLORREF text, shadow, face, highlight, frame;
};
const Scheme kClassic{kBlack, kDarkGrey, kLightGrey, kWhite, kBlack};
const Scheme kOther{RGB(128, 0, 0), RGB(0, 0, 128), RGB(0, 128, 128), RGB(255, 255, 0), RGB(0, 255, 0)};

// The frame table for a 24 x 22 button: face, frame, then the sunken or the
// raised edge.
struct Fill {
    int left, top, width, height;
    char colour;  // f face, k frame, s shadow, h highlight
    int when;     // 0 always, 1 pressed, 2 not pressed
};
const Fill kFrameTable[] = {
    {0, 0, 24, 22, 'f', 0}, {1, 0, 22, 1, 'k', 0},  {1, 21, 22, 1, 'k', 0}, {0, 1, 1, 20, 'k', 0},
    {23, 1, 1, 20, 'k', 0}, {1, 1, 1, 20, 's', 1},  {1, 1, 22, 1, 's', 1},  {1, 1, 1, 19, 'h', 2},
    {1, 1, 21, 1, 'h', 2},  {22, 1, 1, 20, 's', 2}, {1, 20, 22, 1, 's', 2}, {21, 2, 1, 18, 's', 2},
    {2, 19, 20, 1, 's', 2},
};

enum class Glyph { Colour, Embossed, Flat };
// The looks table, one row per state byte.
struct Look {
    uint8_t state;
    bool sunkenEdge;
    int glyphAt;
    Glyph glyph;
    bool dithered;
};
constexpr uint8_t E = TBST_ENABLED, C = TBST_CHECKED, P = TBST_PRESSED, I = TBST_INDETERMINATE;
const Look kLooks[] = {
    {E, false, 3, Glyph::Colour, false},       {E | P, true, 4, Glyph::Colour, false},
    {E | C, false, 4, Glyph::Colour, true},    {E | C | P, true, 4, Glyph::Colour, true},
    {0, false, 3, Glyph::Embossed, false},     {C, false, 4, Glyph::Embossed, true},
    {P, true, 4, Glyph::Embossed, false},      {E | I, false, 3, Glyph::Flat, true},
    {E | I | C, false, 3, Glyph::Flat, true},  // drawn like an enabled indeterminate one
    {E | I | P, true, 4, Glyph::Colour, false},  // pressed: the indeterminate bit is ignored
    {I, false, 3, Glyph::Embossed, false},       // disabled: likewise
};

COLORREF schemeColour(char c, const Scheme& s) {
    switch (c) {
    case 'f': case '.': return s.face;
    case 'k': return s.frame;
    case 's': case '+': return s.shadow;
    case 'h': case 'o': return s.highlight;
    case '#': return s.text;
    default: return CLR_INVALID;
    }
}

using Picture = std::vector<std::vector<COLORREF>>;  // [y][x]

// What a button at (bx, by) of the toolbar shows, by the two tables.
Picture expectedButton(const Look& look, const Scheme& s, int bx, int by) {
    Picture p(22, std::vector<COLORREF>(24));
    for (const Fill& f : kFrameTable) {
        if ((f.when == 1 && !look.sunkenEdge) || (f.when == 2 && look.sunkenEdge)) continue;
        for (int y = f.top; y < f.top + f.height; ++y)
            for (int x = f.left; x < f.left + f.width; ++x) p[y][x] = schemeColour(f.colour, s);
    }
    auto glyph = [&](int x, int y) { return schemeColour(kTestStrip[static_cast<size_t>(y)][static_cast<size_t>(x)], s); };
    auto dark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= 16 || y >= 15) return false;
        return glyph(x, y) != s.face && glyph(x, y) != s.highlight;
    };
    const int g = look.glyphAt;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            if (look.glyph == Glyph::Colour) p[g + y][g + x] = glyph(x, y);
            if (look.glyph == Glyph::Embossed && dark(x, y)) p[g + y + 1][g + x + 1] = s.highlight;
        }
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            if (look.glyph != Glyph::Colour && dark(x, y)) p[g + y][g + x] = s.shadow;
    if (!look.dithered) return p;
    // The box: 21 x 19 with the glyph at 4, else 19 x 17, both from (2, 2).
    const int boxW = g == 4 ? 21 : 19, boxH = g == 4 ? 19 : 17;
    for (int y = 2; y < 2 + boxH; ++y)
        for (int x = 2; x < 2 + boxW; ++x) {
            bool inked = dark(x - g, y - g) || (look.glyph == Glyph::Embossed && dark(x - g - 1, y - g - 1));
            if (!inked) p[y][x] = (bx + x + by + y) % 2 ? s.highlight : s.face;
        }
    return p;
}

class ToolbarPaintTest : public ToolbarTest {
protected:
    // One button per look, two pixels apart so that none covers another.
    void makeAllLooks() {
        std::vector<ToolbarButton> buttons;
        for (const Look& l : kLooks) {
            buttons.push_back(push(0, static_cast<uint16_t>(100 + buttons.size()), l.state));
            buttons.push_back(separator(2));
        }
        makeToolbar(buttons);
    }
    static int left(int i) { return 8 + 25 * i; }

    ::testing::AssertionResult shows(int bx, int by, const Picture& want) {
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 24; ++x)
                if (at(bx + x, by + y) != want[y][x])
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                         << at(bx + x, by + y) << ", want " << want[y][x];
        return ::testing::AssertionSuccess();
    }

    void checkAllLooks(const Scheme& s) {
        for (size_t i = 0; i < std::size(kLooks); ++i) {
            const int bx = left(static_cast<int>(i)), by = 1;
            EXPECT_TRUE(shows(bx, by, expectedButton(kLooks[i], s, bx, by))) << "state " << int(kLooks[i].state);
            for (auto [x, y] : {std::pair{0, 0}, {23, 0}, {0, 21}, {23, 21}})
                EXPECT_EQ(at(bx + x, by + y), s.face) << "corner of state " << int(kLooks[i].state);
        }
    }
};

TEST_F(ToolbarPaintTest, EveryLookInTheDefaultColours) {
    makeAllLooks();
    checkAllLooks(kClassic);
    // Between and around the buttons: the face.
    for (int x : {0, 7, left(1) - 1, left(11) + 30})
        for (int y : {0, 1, 12, 23, 24}) EXPECT_EQ(at(x, y), kLightGrey) << x << "," << y;
}

TEST_F(ToolbarPaintTest, EveryLookAfterASchemeChange) {
    makeAllLooks();
    setColours({{COLOR_BTNTEXT, kOther.text},
                {COLOR_BTNSHADOW, kOther.shadow},
                {COLOR_BTNFACE, kOther.face},
                {COLOR_BTNHIGHLIGHT, kOther.highlight},
                {COLOR_WINDOWFRAME, kOther.frame}});
    EXPECT_TRUE(invalid());  // the change reached the toolbar
    pump();
    checkAllLooks(kOther);
    EXPECT_EQ(at(2, 12), kOther.face);
}

// A checked button keeps the raised edge; the dither covers its inner shadow
// lines but for two pixels, and a disabled one keeps both emboss copies.
TEST_F(ToolbarPaintTest, CheckedButtonsKeepTheirRaisedEdgeAndEmbossCopies) {
    makeAllLooks();
    for (int i : {2, 5}) {  // enabled checked, disabled checked
        const int bx = left(i), by = 1;
        EXPECT_EQ(at(bx + 22, by + 1), kDarkGrey);
        EXPECT_EQ(at(bx + 1, by + 20), kDarkGrey);
        EXPECT_EQ(at(bx + 1, by + 1), kWhite);
        EXPECT_EQ(at(bx + 21, by + 19) == kDarkGrey, false);  // the inner shadow line is dithered over
    }
    // The diagonal's first pixel sits at the glyph's top-left (bx + 4, by + 4),
    // its highlight copy one pixel right and down is kept, not dithered.
    const int bx = left(5), by = 1;
    EXPECT_EQ(at(bx + 4, by + 4), kDarkGrey);
    EXPECT_EQ(at(bx + 4 + 15, by + 4 + 14), kDarkGrey);
    EXPECT_EQ(at(bx + 4 + 16, by + 4 + 15), kWhite);
    EXPECT_EQ(at(bx + 5, by + 4), (bx + 5 + by + 4) % 2 ? kWhite : kLightGrey);  // dithered face beside it
}

// Without a glyph: face, frame and edge only, raised and sunken.
TEST_F(ToolbarPaintTest, FramesOfAButtonWhoseImageLiesBeyondEveryStrip) {
    makeToolbar({push(50, 71), separator(2), push(50, 72, TBST_ENABLED | TBST_PRESSED)});
    const char* raised[22] = {
        "fkkkkkkkkkkkkkkkkkkkkkkf", "khhhhhhhhhhhhhhhhhhhhhsk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk",
        "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk",
        "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk",
        "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk",
        "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khfffffffffffffffffffssk", "khsssssssssssssssssssssk",
        "kssssssssssssssssssssssk", "fkkkkkkkkkkkkkkkkkkkkkkf",
    };
    const char* sunken[22] = {
        "fkkkkkkkkkkkkkkkkkkkkkkf", "kssssssssssssssssssssssk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk",
        "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk",
        "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk",
        "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk",
        "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk", "ksfffffffffffffffffffffk",
        "ksfffffffffffffffffffffk", "fkkkkkkkkkkkkkkkkkkkkkkf",
    };
    for (auto [bx, rows] : {std::pair{8, raised}, std::pair{33, sunken}}) {
        Picture want(22, std::vector<COLORREF>(24));
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 24; ++x) want[y][x] = schemeColour(rows[y][x], kClassic);
        EXPECT_TRUE(shows(bx, 1, want)) << "button at " << bx;
    }
}

TEST_F(ToolbarPaintTest, ImagesAreNumberedAcrossStrips) {
    // Strip 905: ten dark grey images; strip 906: five white ones but for
    // its image 2, the test glyph.
    std::vector<std::string> first(15, std::string(160, '+')), second(15, std::string(80, 'o'));
    for (int y = 0; y < 15; ++y) second[static_cast<size_t>(y)].replace(32, 16, kTestStrip[static_cast<size_t>(y)], 0, 16);
    plat::registerBitmap(905, packedStrip(first));
    plat::registerBitmap(906, packedStrip(second));
    makeToolbar({push(12, 71), push(9, 72)}, 905, 10);
    EXPECT_EQ(SendMessage(toolbar, TBAR_ADDSTRIP, 5, MAKELPARAM(kInstance, 906)), 10);
    InvalidateRect(toolbar, nullptr, TRUE);
    pump();
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(at(8 + 3 + x, 1 + 3 + y), letterColour(kTestStrip[static_cast<size_t>(y)][static_cast<size_t>(x)]))
                << x << "," << y;
            ASSERT_EQ(at(31 + 3 + x, 1 + 3 + y), kDarkGrey);
        }
}

TEST_F(ToolbarPaintTest, WithoutAStripOnlyTheBackgroundIsPaintedButButtonsStillWork) {
    toolbar = CreateWindow("ButtonBar", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10, host,
                           static_cast<HMENU>(400), kInstance, nullptr);
    ASSERT_NE(toolbar, 0);
    const ToolbarButton buttons[2] = {push(0, 71), push(0, 72)};
    SendMessage(toolbar, TBAR_APPENDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    pump();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(at(x, y), kLightGrey) << x << "," << y;
    click(40, 12);
    ASSERT_EQ(commands().size(), 3u);
    EXPECT_EQ(commands()[2].wParam, 72);
}

}  // namespace
}  // namespace toolbar_test
