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
        EndPaint(window, &ps);
        return 0;
    }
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
