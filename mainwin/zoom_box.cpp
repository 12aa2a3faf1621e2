// The zoom dialog and the box in it that draws the captured pixels enlarged.
#include "engine/automaton.h"
#include "mainwin/zoom.h"

namespace {

constexpr int kCellStep = 4;  // neighbouring cells share their outline
constexpr int kCellSize = 5;

// A captured colour outside the palette, or a pixel beyond the window, has no
// colour to show: a grey cross-hatch marks it, which no state's solid colour
// can be taken for. Its lines run through the grid's corners, so every cell
// of it shows a dark X on light grey.
HBRUSH outsideBrush() {
    COLORREF bits[8 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bits[y * 8 + x] = (x - y) % kCellStep == 0 || (x + y) % kCellStep == 0 ? RGB(128, 128, 128)
                                                                                   : RGB(192, 192, 192);
    HBITMAP pattern = CreateBitmap(8, 8, 1, 32, bits);
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : 0;
    if (pattern) DeleteObject(pattern);
    return brush;
}

HBRUSH cellBrush(uint8_t index) {
    return index < kZoomNoColour ? CreateSolidBrush(PaletteTable[index]) : outsideBrush();
}

// Each pixel as a 5 x 5 rectangle in the default black pen, filled with a
// brush of its own colour.
void paintGrid(HDC dc, const uint8_t* pixels) {
    for (int i = 0; i < kZoomSide; ++i)
        for (int j = 0; j < kZoomSide; ++j) {
            HBRUSH brush = cellBrush(*pixels++);
            if (!brush) continue;
            HGDIOBJ old = SelectObject(dc, brush);
            Rectangle(dc, kCellStep * j, kCellStep * i, kCellStep * j + kCellSize, kCellStep * i + kCellSize);
            SelectObject(dc, old);
            DeleteObject(brush);
        }
}

}  // namespace

BOOL ZoomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        zoom.zoomPixels = reinterpret_cast<const uint8_t*>(lParam);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

LRESULT ZoomBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Only the open zoom dialog has pixels to show.
    if (zoom.zoomPixels) paintGrid(dc, zoom.zoomPixels);
    EndPaint(hwnd, &ps);
    return 0;
}

void registerZoomBoxClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ZoomBoxWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ZoomBox";
    RegisterClass(&wc);
}
