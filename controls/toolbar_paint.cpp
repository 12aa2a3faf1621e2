// Painting a whole toolbar: the button colours of the moment, the strip each
// button's image lies in, and the walk along the buttons.
#include "controls/toolbar_internal.h"

void ToolbarRefreshColours(ToolbarRecord* record) {
    ToolbarDrawingObjects& d = toolbarDrawing;
    d.colours = ButtonColours{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
                              GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_WINDOWFRAME)};
    if (d.colours == d.remembered) return;
    d.remembered = d.colours;
    ToolbarAcquireDither(true);
    // Strips loaded from resources are loaded again, in the new colours.
    if (ImageStrip* strips = ToolbarStrips(record)) {
        for (int i = 0; i < record->stripCount; ++i) {
            if (strips[i].instance == 0 || !strips[i].loaded) continue;
            DeleteObject(strips[i].loaded);
            strips[i].loaded = 0;
        }
    }
}

namespace {

HGDIOBJ selectLoaded(HDC dc, int index, int firstImage, HBITMAP bitmap) {
    HGDIOBJ previous = SelectObject(dc, bitmap);
    if (!previous) return 0;
    toolbarDrawing.selectedStrip = static_cast<int16_t>(index);
    SetWindowOrg(dc, kGlyphWidth * firstImage, 0);
    return previous;
}

}  // namespace

HGDIOBJ ToolbarSelectStrip(HDC dc, ToolbarRecord* record, int image) {
    ImageStrip* strips = ToolbarStrips(record);
    if (!strips) return 0;
    int first = 0, index = 0;
    while (index < record->stripCount && !(image >= first && image < first + strips[index].imageCount))
        first += strips[index++].imageCount;
    if (index == record->stripCount) return 0;
    if (index == toolbarDrawing.selectedStrip) return 1;
    ImageStrip& s = strips[index];
    if (s.loaded) {
        if (HGDIOBJ previous = selectLoaded(dc, index, first, s.loaded)) return previous;
    }
    // Not loaded yet, or thrown away by the system: load it again.
    if (s.instance != 0 && s.loaded) DeleteObject(s.loaded);
    s.loaded = s.instance != 0 ? ToolbarLoadStrip(s.instance, s.bitmapId) : s.bitmapId;
    if (!s.loaded) return 0;
    return selectLoaded(dc, index, first, s.loaded);
}

void ToolbarPaint(HWND hwnd, ToolbarRecord* record) {
    ToolbarRefreshColours(record);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    ToolbarDrawingObjects& d = toolbarDrawing;
    d.selectedStrip = -1;
    HGDIOBJ kept = client.right != 0 ? ToolbarSelectStrip(d.glyphDC, record, 0) : 0;
    if (!kept) {
        EndPaint(hwnd, &ps);
        return;
    }
    const int top = (client.bottom - client.top - kButtonHeight) / 2;
    int x = kLeftMargin;
    for (int i = 0; i < record->buttonCount; ++i) {
        const ToolbarButton& b = record->buttons()[i];
        if (b.state & TBST_HIDDEN) continue;
        if (b.style & TBSY_SEPARATOR) {
            x += b.image;
            continue;
        }
        RECT r{x, top, x + kButtonWidth, top + kButtonHeight};
        if (RectVisible(dc, &r)) ToolbarDrawButton(dc, x, top, kButtonWidth, kButtonHeight, record, b);
        x += kButtonAdvance;
    }
    // No strip stays selected between paints, so strips may be deleted any time.
    SelectObject(d.glyphDC, kept);
    d.selectedStrip = -1;
    EndPaint(hwnd, &ps);
}
