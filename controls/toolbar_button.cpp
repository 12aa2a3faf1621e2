// Drawing one button: face, frame and 3-D edge, then its glyph, in colour,
// embossed through a monochrome mask, or on a dithered face.
#include "controls/toolbar_internal.h"

namespace {

constexpr DWORD kPaintWhereMaskBlack = 0x00B8074A;  // brush where the source is 0, else keep
constexpr DWORD kPaintWhereMaskWhite = 0x00E20746;  // brush where the source is 1, else keep

// A pressed or disabled button ignores the indeterminate bit; an enabled
// indeterminate one is drawn as a disabled, unchecked one with that look.
uint8_t effectiveState(uint8_t state) {
    if (!(state & TBST_INDETERMINATE)) return state;
    if ((state & TBST_PRESSED) || !(state & TBST_ENABLED)) return state & ~TBST_INDETERMINATE;
    return TBST_INDETERMINATE;
}

// Transfers the mask onto `dc` with a solid brush of `colour`; left out when
// the brush cannot be had.
void paintThroughMask(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    if (HGDIOBJ old = SelectObject(dc, brush)) {
        BitBlt(dc, x, y, width, height, toolbarDrawing.maskDC, 0, 0, kPaintWhereMaskBlack);
        SelectObject(dc, old);
    }
    DeleteObject(brush);
}

}  // namespace

void ToolbarFillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    RECT r{x, y, x + width, y + height};
    SetBkColor(dc, colour);
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The corners keep the face colour, which rounds them.
void ToolbarDrawFrame(HDC dc, int x, int y, int w, int h, uint8_t state) {
    const ButtonColours& c = toolbarDrawing.colours;
    ToolbarFillSolid(dc, x, y, w, h, c.face);
    ToolbarFillSolid(dc, x + 1, y, w - 2, 1, c.frame);
    ToolbarFillSolid(dc, x + 1, y + h - 1, w - 2, 1, c.frame);
    ToolbarFillSolid(dc, x, y + 1, 1, h - 2, c.frame);
    ToolbarFillSolid(dc, x + w - 1, y + 1, 1, h - 2, c.frame);
    if (state & TBST_PRESSED) {
        ToolbarFillSolid(dc, x + 1, y + 1, 1, h - 2, c.shadow);
        ToolbarFillSolid(dc, x + 1, y + 1, w - 2, 1, c.shadow);
        return;
    }
    ToolbarFillSolid(dc, x + 1, y + 1, 1, h - 3, c.highlight);
    ToolbarFillSolid(dc, x + 1, y + 1, w - 3, 1, c.highlight);
    ToolbarFillSolid(dc, x + w - 2, y + 1, 1, h - 2, c.shadow);
    ToolbarFillSolid(dc, x + 1, y + h - 2, w - 2, 1, c.shadow);
    ToolbarFillSolid(dc, x + w - 3, y + 2, 1, h - 4, c.shadow);
    ToolbarFillSolid(dc, x + 2, y + h - 3, w - 4, 1, c.shadow);
}

// Black where the glyph is neither face nor highlight, white elsewhere.
void ToolbarBuildMask(const ToolbarButton& button, int dx, int dy, int width, int height) {
    const ToolbarDrawingObjects& d = toolbarDrawing;
    PatBlt(d.maskDC, 0, 0, width, height, WHITENESS);
    SetBkColor(d.glyphDC, d.colours.face);
    BitBlt(d.maskDC, dx, dy, kGlyphWidth, kGlyphHeight, d.glyphDC, kGlyphWidth * button.image, 0, SRCCOPY);
    SetBkColor(d.glyphDC, d.colours.highlight);
    BitBlt(d.maskDC, dx, dy, kGlyphWidth, kGlyphHeight, d.glyphDC, kGlyphWidth * button.image, 0, SRCPAINT);
}

void ToolbarDrawButton(HDC dc, int x, int y, int w, int h, ToolbarRecord* record, const ToolbarButton& button) {
    const ToolbarDrawingObjects& d = toolbarDrawing;
    const uint8_t s = effectiveState(button.state);
    const bool sunken = (s & (TBST_CHECKED | TBST_PRESSED)) != 0;
    ToolbarDrawFrame(dc, x, y, w, h, s);

    const int boxX = x + 2, boxY = y + 2;
    const int boxW = sunken ? w - 3 : w - 5, boxH = sunken ? h - 3 : h - 5;
    const int dx = (boxW - kGlyphWidth) / 2, dy = sunken ? 2 : 1;
    if (!ToolbarSelectStrip(d.glyphDC, record, button.image)) return;

    bool masked = false;
    if (s & TBST_ENABLED) {
        BitBlt(dc, boxX + dx, boxY + dy, kGlyphWidth, kGlyphHeight, d.glyphDC, kGlyphWidth * button.image, 0,
               SRCCOPY);
    } else {
        ToolbarBuildMask(button, dx, dy, boxW, boxH);
        masked = true;
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        if (!(s & TBST_INDETERMINATE)) paintThroughMask(dc, boxX + 1, boxY + 1, boxW, boxH, d.colours.highlight);
        paintThroughMask(dc, boxX, boxY, boxW, boxH, d.colours.shadow);
        // Over the dither, the highlight copy is kept too.
        if (s & TBST_CHECKED) BitBlt(d.maskDC, 1, 1, boxW - 1, boxH - 1, d.maskDC, 0, 0, SRCAND);
    }
    if (!(s & (TBST_CHECKED | TBST_INDETERMINATE))) return;
    HGDIOBJ old = SelectObject(dc, d.ditherBrush);
    if (!old) return;
    if (!masked) ToolbarBuildMask(button, dx, dy, boxW, boxH);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, boxX, boxY, boxW, boxH, d.maskDC, 0, 0, kPaintWhereMaskWhite);
    SelectObject(dc, old);
}
