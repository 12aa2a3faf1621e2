// The gauge's class, its record and its messages.
#include <new>

#include "controls/gauge_internal.h"

// Set to 1 only once the class is registered and the display has been probed; registerGaugeClass
// returns early while it is set, and resetGaugeClass clears it.
WORD gaugeClassRegistered = 0;
// The default colours are filled in by probeDisplay and copied into each new gauge's record by
// onCreate. Gauges created earlier keep the colours they were given.
COLORREF defaultBarColour = 0;
COLORREF defaultBackColour = 0;
// This flag is 1 when the display reports at least 8 colours. gaugeLooks3D needs both this flag
// and the style bit.
WORD gaugeCan3D = 0;

// The record's handle is read from window word 0, where onCreate stores it. The handle is locked
// only if it is nonzero; otherwise info_ stays null and the destructor unlocks nothing.
LockedGauge::LockedGauge(HWND hwnd) : block_(GetWindowWord(hwnd, 0)), info_(nullptr) {
    if (block_) info_ = static_cast<GaugeInfo*>(LocalLock(block_));
}

LockedGauge::~LockedGauge() {
    if (info_) LocalUnlock(block_);
}

bool gaugeLooks3D(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & GAUGE_STYLE_3D) && gaugeCan3D; }

namespace {

void probeDisplay(HDC ic) {
    // A display with one bit per pixel and one plane gets a white bar on black; any other display
    // gets a blue bar on white.
    if (GetDeviceCaps(ic, BITSPIXEL) == 1 && GetDeviceCaps(ic, PLANES) == 1) {
        defaultBarColour = RGB(255, 255, 255);
        defaultBackColour = RGB(0, 0, 0);
    } else {
        defaultBarColour = RGB(0, 0, 255);
        defaultBackColour = RGB(255, 255, 255);
    }
    gaugeCan3D = GetDeviceCaps(ic, NUMCOLORS) >= 8 ? 1 : 0;
}

// The bar and its frame inside the bevels; drawn again at once, unerased.
// A flat gauge's bar starts right inside its one-pixel frame, so its
// repaint starts there too.
void repaintInner(HWND hwnd, const GaugeInfo& info) {
    RECT r;
    GetClientRect(hwnd, &r);
    const bool look3D = gaugeLooks3D(hwnd);
    // With bevelWidth 2 and bandWidth 2, k = 2*2 + 2 + 2 = 8 and the inset is 9. A flat gauge's
    // inset is 1.
    const int k = look3D ? 2 * info.bevelWidth + info.bandWidth + 2 : 1;
    const int inset = look3D ? k + 1 : k;
    InflateRect(&r, -inset, -inset);
    InvalidateRect(hwnd, &r, FALSE);
    UpdateWindow(hwnd);
}

void repaintWhole(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// Without its record a gauge could answer nothing, so its creation fails;
// the messages that need the record still look before they use it.
LRESULT onCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // LMEM_ZEROINIT clears the block before placement new builds the record in it. Returning -1
    // from WM_CREATE makes the window's creation fail.
    HLOCAL block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(GaugeInfo));
    if (!block) return -1;
    void* memory = LocalLock(block);
    if (!memory) {
        LocalFree(block);
        return -1;
    }
    new (memory) GaugeInfo{100, 0, GAUGE_LEFTTORIGHT, 2, 2, 0, defaultBarColour, defaultBackColour};
    LocalUnlock(block);
    // The handle goes into the two extra window bytes, so LockedGauge can find it. The block stays
    // allocated while unlocked.
    SetWindowWord(hwnd, 0, block);
    // This WM_SETFONT comes back through gaugeWndProc, which now finds the record, so the font
    // becomes the system font. The redraw flag is 0, so nothing is repainted.
    SendMessage(hwnd, WM_SETFONT, 0, 0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void onDestroy(HWND hwnd) {
    if (HLOCAL block = GetWindowWord(hwnd, 0)) {
        // The word is cleared before the block is freed, so any later message finds no record and
        // goes to DefWindowProc.
        SetWindowWord(hwnd, 0, 0);
        LocalFree(block);
    }
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paintGauge(hwnd, dc);
    EndPaint(hwnd, &ps);
}

LRESULT onSetFont(HWND hwnd, GaugeInfo& info, WPARAM font, LPARAM redraw) {
    // A null font stands for the system font. onGetFont reports the system font as 0, so a caller
    // reads back the value it set.
    info.font = font ? font : GetStockObject(SYSTEM_FONT);
    if (LOWORD(redraw)) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    return 0;
}

LRESULT onGetFont(const GaugeInfo& info) { return info.font == GetStockObject(SYSTEM_FONT) ? 0 : info.font; }

// The fifteen gauge messages; none checks its value.
LRESULT onGaugeMessage(HWND hwnd, GaugeInfo& info, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Set messages that break fall through to the inner repaint. The colour setters return without
    // repainting, so a new colour shows only at the next paint. Bevel and band widths change the
    // frame, so the whole window is repainted.
    case GAUGE_SETRANGE: info.range = wParam; break;
    case GAUGE_GETRANGE: return info.range;
    case GAUGE_SETPOSITION: info.position = wParam; break;
    case GAUGE_GETPOSITION: return info.position;
    case GAUGE_SETORIENTATION: info.orientation = wParam; break;
    case GAUGE_GETORIENTATION: return info.orientation;
    case GAUGE_SETBARCOLOUR: info.barColour = static_cast<COLORREF>(lParam); return 0;
    case GAUGE_GETBACKCOLOUR: return static_cast<LRESULT>(info.backColour);
    case GAUGE_SETBACKCOLOUR: info.backColour = static_cast<COLORREF>(lParam); return 0;
    case GAUGE_GETBARCOLOUR: return static_cast<LRESULT>(info.barColour);
    case GAUGE_SETBEVELWIDTH: info.bevelWidth = wParam; repaintWhole(hwnd); return 0;
    case GAUGE_GETBEVELWIDTH: return info.bevelWidth;
    case GAUGE_SETBANDWIDTH: info.bandWidth = wParam; repaintWhole(hwnd); return 0;
    case GAUGE_GETBANDWIDTH: return info.bandWidth;
    // The sum is cut to a WORD and wraps: position 65530 plus 10 becomes 4.
    case GAUGE_DELTAPOSITION: info.position = static_cast<WORD>(info.position + wParam); break;
    default: return 0;
    }
    // Range, position and orientation show in the bar only.
    repaintInner(hwnd, info);
    return 0;
}

}  // namespace

LRESULT gaugeWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return onCreate(hwnd, message, wParam, lParam);
    case WM_DESTROY: onDestroy(hwnd); return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT: onPaint(hwnd); return 0;
    default: break;
    }
    // Gauge messages are recognised as the span from GAUGE_SETRANGE to GAUGE_DELTAPOSITION.
    // Messages outside it go to DefWindowProc without locking the record.
    const bool own = message == WM_SETFONT || message == WM_GETFONT ||
                     (message >= GAUGE_SETRANGE && message <= GAUGE_DELTAPOSITION);
    if (!own) return DefWindowProc(hwnd, message, wParam, lParam);
    LockedGauge info(hwnd);
    // A window without a record gets the default handling.
    if (!info) return DefWindowProc(hwnd, message, wParam, lParam);
    GaugeInfo& g = *info;
    if (message == WM_SETFONT) return onSetFont(hwnd, g, wParam, lParam);
    if (message == WM_GETFONT) return onGetFont(g);
    return onGaugeMessage(hwnd, g, message, wParam, lParam);
}

WORD registerGaugeClass(HINSTANCE instance) {
    if (gaugeClassRegistered) return 1;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = gaugeWndProc;
    // These two bytes hold the local block handle at offset 0.
    wc.cbWndExtra = 2;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ProgressGauge";
    if (!RegisterClass(&wc)) return 0;
    // The information context is used only for GetDeviceCaps. If it cannot be made, the class is
    // unregistered and the flag stays 0, so a later call tries again.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!ic) {
        UnregisterClass("ProgressGauge", instance);
        return 0;
    }
    probeDisplay(ic);
    DeleteDC(ic);
    gaugeClassRegistered = 1;
    return 1;
}

void resetGaugeClass() {
    if (gaugeClassRegistered) UnregisterClass("ProgressGauge", 0);
    gaugeClassRegistered = 0;
    // The colours are cleared so that the next registration probes the display again.
    defaultBarColour = defaultBackColour = 0;
    gaugeCan3D = 0;
}

void configureGauge(HWND gauge, WORD orientation, WORD range, WORD bandWidth, WORD bevelWidth, COLORREF backColour,
                    COLORREF barColour) {
    // Orientation and range repaint the bar, and band and bevel repaint the whole window. The
    // colours, sent last, repaint nothing and show at the next paint.
    SendMessage(gauge, GAUGE_SETORIENTATION, orientation, 0);
    SendMessage(gauge, GAUGE_SETRANGE, range, 0);
    SendMessage(gauge, GAUGE_SETBANDWIDTH, bandWidth, 0);
    SendMessage(gauge, GAUGE_SETBEVELWIDTH, bevelWidth, 0);
    SendMessage(gauge, GAUGE_SETBACKCOLOUR, 0, static_cast<LPARAM>(backColour));
    SendMessage(gauge, GAUGE_SETBARCOLOUR, 0, static_cast<LPARAM>(barColour));
}
