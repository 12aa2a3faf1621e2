// The grid of thumbnails: drawn by the program cell by cell, a focus moved by
// the arrows, a rule taken by a click or Enter.
#include <algorithm>
#include <cstring>
#include <string>

#include "atlas/atlas_state.h"
#include "platform/rows.h"

namespace {

// The label under a thumbnail: its code, and its class once known.
std::string labelOf(uint32_t code) {
    // The code in decimal, followed by the class name after two spaces once the index has a mark
    // for it; with no index there is no class.
    std::string text = std::to_string(code);
    const RuleMark m = atlasState.index ? atlasState.index->mark(code) : RuleMark{};
    if (m.known()) text += std::string("  ") + className(m.ruleClass());
    return text;
}

void paintCells(HDC dc, const RECT& r, const AtlasThumb& thumb) {
    const ColourTable& colours = atlasState.colours;
    // Each row of the thumbnail is written straight into the locked pixel row, clipped to both the
    // allowed span and the thumbnail's width; a row that cannot be locked is skipped.
    for (int y = 0; y < kThumbHeight; ++y) {
        plat::RowSpan span;
        if (!plat::lockRow(dc, r.top + y, &span)) continue;
        const int from = std::max(span.x0, static_cast<int>(r.left));
        const int to = std::min(span.x1, static_cast<int>(r.left) + thumb.width);
        // Cells are stored row by row, thumb.width to a row, each one a colour index; x - r.left
        // turns a screen x back into a column.
        const uint8_t* cells = thumb.cells.data() + static_cast<size_t>(y) * static_cast<size_t>(thumb.width);
        for (int x = from; x < to; ++x) span.pixels[x] = colours[cells[x - r.left]];
    }
}

void fill(HDC dc, const RECT& r, int sysColour) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(sysColour));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A two-pixel frame around a thumbnail, in the gap about it.
void frame(HDC dc, const RECT& thumb, int sysColour) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(sysColour));
    // Rings one and two pixels out from the thumbnail, so the frame never covers cells.
    for (int ring = 1; ring <= 2; ++ring) {
        RECT r = thumb;
        InflateRect(&r, ring, ring);
        FrameRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

void paintSlot(HDC dc, int slot) {
    AtlasState& s = atlasState;
    const RECT r = slotRect(slot);
    RECT around = r;
    InflateRect(&around, 2, 2);
    // The cleared area covers the thumbnail with its frame ring and reaches down to the bottom of
    // the label.
    around.bottom = r.bottom + s.labelHeight;
    fill(dc, around, COLOR_WINDOW);
    // A slot past the page's last code stays blank.
    if (slot >= static_cast<int>(s.page.size())) return;
    const uint32_t code = s.page[static_cast<size_t>(slot)];
    if (const AtlasThumb* thumb = atlasThumb(code)) {
        paintCells(dc, r, *thumb);
    } else {
        fill(dc, r, COLOR_BTNFACE);  // still growing
    }
    // The highlight colour only while the grid has the keyboard, the button shadow colour
    // otherwise.
    if (slot == s.focus) frame(dc, r, GetFocus() == s.grid ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
    const std::string label = labelOf(code);
    // The label sits below the thumbnail and reaches half a gap further on each side.
    RECT text{r.left - kThumbGap / 2, r.bottom + 1, r.right + kThumbGap / 2, r.bottom + s.labelHeight};
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

int slotAt(int x, int y) {
    AtlasState& s = atlasState;
    // Each slot counts with its label area, so a click on a label takes that thumbnail; -1 when
    // the point is on no slot.
    for (int slot = 0; slot < static_cast<int>(s.page.size()); ++slot) {
        RECT r = slotRect(slot);
        r.bottom += s.labelHeight;
        if (PtInRect(&r, POINT{x, y})) return slot;
    }
    return -1;
}

void setFocusSlot(int slot) {
    AtlasState& s = atlasState;
    if (slot == s.focus) return;
    // Both slots repaint their frame ring without erasing, so the frame moves from one to the
    // other.
    RECT old = slotRect(s.focus), now = slotRect(slot);
    InflateRect(&old, 2, 2);
    InflateRect(&now, 2, 2);
    s.focus = slot;
    InvalidateRect(s.grid, &old, FALSE);
    InvalidateRect(s.grid, &now, FALSE);
}

// The focus one step on; past the page's edge the page moves a row.
void stepFocus(int steps) {
    AtlasState& s = atlasState;
    // With 4 columns and 3 rows on a full page, Down from slot 10 targets 14, which is past the
    // page; the page then moves one row and the focus goes to 10.
    const int target = s.focus + steps;
    const int page = pageSize();
    if (target >= 0 && target < static_cast<int>(s.page.size())) {
        setFocusSlot(target);
    } else if (target >= page && s.page.size() == static_cast<size_t>(page)) {
        moveAtlasPage(s.columns, target - s.columns);
    } else if (target < 0) {
        moveAtlasPage(-s.columns, target + s.columns);
    }
}

LRESULT onKey(WPARAM key) {
    AtlasState& s = atlasState;
    switch (key) {
    case VK_RIGHT: stepFocus(1); break;
    case VK_LEFT: stepFocus(-1); break;
    case VK_DOWN: stepFocus(s.columns); break;
    case VK_UP: stepFocus(-s.columns); break;
    // The page keys keep the focused slot.
    case VK_NEXT: moveAtlasPage(pageSize(), s.focus); break;
    case VK_PRIOR: moveAtlasPage(-pageSize(), s.focus); break;
    case VK_HOME: showAtlasPlace(0, 0); break;
    case VK_END: showAtlasEnd(); break;
    }
    return 0;
}

void onClick(HWND hwnd, LPARAM lParam, bool twice) {
    SetFocus(hwnd);
    // The coordinates are the signed 16-bit halves of lParam.
    const int slot = slotAt(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    if (slot < 0) return;
    setFocusSlot(slot);
    // A double-click also closes the atlas once the rule is taken.
    takeFocusedRule(twice);
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paintAtlasGrid(hwnd, dc);
    EndPaint(hwnd, &ps);
}

}  // namespace

void paintAtlasGrid(HWND grid, HDC dc) {
    RECT client;
    GetClientRect(grid, &client);
    // The whole client is cleared first, then every slot of the page is painted, empty ones
    // included.
    fill(dc, client, COLOR_WINDOW);
    for (int slot = 0; slot < pageSize(); ++slot) paintSlot(dc, slot);
}

RECT slotRect(int slot) {
    const AtlasState& s = atlasState;
    // With 4 columns, slot 6 is in column 2 of row 1.
    const int column = slot % s.columns, row = slot / s.columns;
    const int left = kThumbGap + column * (kThumbWidth + kThumbGap);
    // A row's height includes its label, so labels never overlap the next row of thumbnails.
    const int top = kThumbGap + row * (kThumbHeight + s.labelHeight + kThumbGap);
    return {left, top, left + kThumbWidth, top + kThumbHeight};
}

LRESULT AtlasGridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: onPaint(hwnd); return 0;
    case WM_KEYDOWN: return onKey(wParam);
    // The grid keeps the arrow keys for itself, though the message loop handles the atlas as a
    // dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: onClick(hwnd, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: onClick(hwnd, lParam, true); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The focused thumbnail's frame shows whether the grid has the keyboard.
        RECT r = slotRect(atlasState.focus);
        InflateRect(&r, 2, 2);
        InvalidateRect(hwnd, &r, FALSE);
        return 0;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
