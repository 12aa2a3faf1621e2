// What the toolbar's source files share: its per-window record, the layout,
// and the drawing objects all toolbars hold together.
#pragma once

#include <cstdint>

#include "controls/toolbar.h"

// One image strip of a toolbar: a bitmap holding 16 x 15 images side by side.
struct ImageStrip {
    int16_t imageCount;
    HINSTANCE instance;  // nonzero: bitmapId is a resource of it; 0: bitmapId is the caller's bitmap
    uint16_t bitmapId;
    HBITMAP loaded;      // the strip's bitmap once loaded, else 0
};
static_assert(sizeof(ImageStrip) == 8);

// One per toolbar window, in the local heap, reached through window word 0.
// The button array follows the fields directly in the same block, which grows
// (and may move) as buttons are inserted and never shrinks.
struct ToolbarRecord {
    int16_t pressedButton;  // slot under a press in progress, kNoButton when idle
    HWND parent;            // receives notifications, commands and forwarded messages
    uint16_t stripCount;
    HLOCAL strips;          // ImageStrip list, 0 until the first strip
    uint16_t buttonCount;   // separators and hidden entries included

    ToolbarButton* buttons() { return reinterpret_cast<ToolbarButton*>(this + 1); }
};
static_assert(sizeof(ToolbarRecord) % alignof(ToolbarButton) == 0);

constexpr int16_t kNoButton = -1;

// Layout, in the toolbar's client coordinates.
constexpr int kLeftMargin = 8;
constexpr int kButtonWidth = 24, kButtonHeight = 22;
constexpr int kButtonAdvance = 23;  // neighbours share a column
constexpr int kDefaultSeparator = 8;
constexpr int kHitTop = 2;          // band of hit testing and invalidation
constexpr int kToolbarHeight = 27;
constexpr int kGlyphWidth = 16, kGlyphHeight = 15;

// The record of a toolbar window, or null. Valid until the block is
// reallocated (inserting buttons) or freed.
ToolbarRecord* ToolbarRecordOf(HWND hwnd);
ImageStrip* ToolbarStrips(ToolbarRecord* record);

// ---- layout and hit testing -------------------------------------------------
int ToolbarFindCommand(ToolbarRecord* record, WORD command);
bool ToolbarButtonRect(ToolbarRecord* record, int index, RECT* rect);
void ToolbarInvalidateButton(HWND hwnd, ToolbarRecord* record, int index);
// Index of the button under a client point, or a negative value.
int ToolbarHitTest(ToolbarRecord* record, int x, int y);
void ToolbarReleaseGroup(HWND hwnd, ToolbarRecord* record, WORD command);

// ---- editing the strip list and the button array ------------------------------
LRESULT ToolbarAddStrip(ToolbarRecord* record, int imageCount, HINSTANCE instance, WORD bitmapId);
LRESULT ToolbarInsertButtons(HWND hwnd, int index, int count, const ToolbarButton* records);
LRESULT ToolbarDeleteButton(HWND hwnd, ToolbarRecord* record, int index);
LRESULT ToolbarReadButton(ToolbarRecord* record, int index, ToolbarButton* out);

// ---- the messages that set and read a button's state bits ----------------------
LRESULT ToolbarStateMessage(HWND hwnd, ToolbarRecord* record, UINT message, WPARAM wParam, LPARAM lParam);

// ---- mouse ---------------------------------------------------------------------
void ToolbarMouseDown(HWND hwnd, ToolbarRecord* record, LPARAM point);
void ToolbarMouseMove(HWND hwnd, WPARAM keys, LPARAM point);
void ToolbarMouseUp(HWND hwnd, ToolbarRecord* record, LPARAM point);

// ---- tooltips ------------------------------------------------------------------
LRESULT ToolbarToolTip(ToolbarRecord* record, TOOLTIPREQUEST* request);

// ---- drawing -------------------------------------------------------------------
struct ButtonColours {
    COLORREF face, shadow, highlight, frame;
    bool operator==(const ButtonColours&) const = default;
};

// Made by the first toolbar that needs them and deleted by the last.
struct ToolbarDrawingObjects {
    HDC glyphDC = 0;            // the strip being drawn from
    HDC maskDC = 0;             // holds maskBitmap
    HBITMAP maskBitmap = 0;     // 24 x 22 monochrome scratch mask
    HGDIOBJ maskDCFirstBitmap = 0;
    int16_t surfaceUsers = 0;
    HBRUSH ditherBrush = 0;     // checkerboard of face and highlight
    int16_t ditherUsers = 0;
    int16_t selectedStrip = -1; // strip selected into glyphDC during a paint
    ButtonColours colours{};
    // Matches no colour at first, so the first paint counts as a change.
    ButtonColours remembered{CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID};
};
extern ToolbarDrawingObjects toolbarDrawing;

bool ToolbarAcquireSurfaces();
void ToolbarReleaseSurfaces();
bool ToolbarAcquireDither(bool rebuild);
void ToolbarReleaseDither();
HBITMAP ToolbarMakeDither();

void ToolbarPaint(HWND hwnd, ToolbarRecord* record);
void ToolbarRefreshColours(ToolbarRecord* record);
HGDIOBJ ToolbarSelectStrip(HDC dc, ToolbarRecord* record, int image);
void ToolbarDrawButton(HDC dc, int x, int y, int width, int height, ToolbarRecord* record, const ToolbarButton& button);
void ToolbarDrawFrame(HDC dc, int x, int y, int width, int height, uint8_t state);
void ToolbarFillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour);
void ToolbarBuildMask(const ToolbarButton& button, int dx, int dy, int width, int height);

// The six stored colours a strip may use, mapped to system colours on loading.
struct StripColour {
    RGBQUAD stored;
    RGBQUAD replacement;
    int systemColour;
};
extern StripColour StripColourMap[6];
HBITMAP ToolbarLoadStrip(HINSTANCE instance, WORD resourceId);
