// The colour box control and the swatch painting of the colour dialog.
#include "dialogs/dialogs.h"
#include "engine/automaton.h"

namespace {
void fillOutlined(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old);
    DeleteObject(brush);
}

void report(HWND window) { SendMessage(GetParent(window), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(window)), 0); }

// The boxes lie four to a row: the arrows move the focus on the grid, going
// round at its edges, Left and Right from one row's end to the next row.
void moveFocus(HWND window, WPARAM key) {
    const int index = GetDlgCtrlID(window) - 30;
    if (index < 0 || index >= 16) return;
    const int step = key == VK_LEFT ? 15 : key == VK_RIGHT ? 1 : key == VK_UP ? 12 : 4;
    if (HWND next = GetDlgItem(GetParent(window), 30 + (index + step) % 16)) SetFocus(next);
}

// Black and white dots on a frame two pixels inside the outline: one of the
// two shows on every palette colour, mid grey too.
void drawFocusFrame(HDC dc, RECT r) {
    InflateRect(&r, -2, -2);
    auto dot = [dc](int x, int y) { SetPixel(dc, x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)); };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

bool isArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }
}  // namespace

void registerColourBoxClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ColourBoxWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ColourBox";
    RegisterClass(&wc);
}

LRESULT ColourBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        // Its colour follows from its id; a box of another id shows none.
        int index = GetDlgCtrlID(window) - 30;
        if (index >= 0 && index < 16) fillOutlined(dc, r, PaletteTable[index]);
        if (GetFocus() == window) drawFocusFrame(dc, r);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (isArrow(wParam)) {
            moveFocus(window, wParam);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        report(window);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            report(window);
            return 0;
        }
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void paintSwatch(HWND window, COLORREF colour) {
    HDC dc = GetDC(window);
    RECT r;
    GetClientRect(window, &r);
    fillOutlined(dc, r, colour);
    ReleaseDC(window, dc);
}
