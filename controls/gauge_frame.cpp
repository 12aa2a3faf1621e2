// The progress window: a plain frame with one gauge at (25, 10), 250 x 50.
#include "controls/gauge.h"

HWND gaugeWindow = 0;

namespace {

LRESULT onCreate(HWND frame, const CREATESTRUCT* create) {
    // Without its class (the registration can fail) the frame shows no gauge;
    // asking for a class that is not there would be a mistake of ours.
    WNDCLASS wc;
    const HINSTANCE instance = create->hInstance;
    gaugeWindow = GetClassInfo(instance, "ProgressGauge", &wc)
                      ? CreateWindow("ProgressGauge", "", WS_CHILD | WS_VISIBLE | GAUGE_STYLE_3D, 25, 10, 250, 50,
                                     frame, 0, instance, nullptr)
                      : 0;
    configureGauge(gaugeWindow, GAUGE_LEFTTORIGHT, 999, 2, 2, RGB(128, 128, 255), RGB(0, 0, 255));
    return 0;
}

void onPaint(HWND frame) {
    PAINTSTRUCT ps;
    BeginPaint(frame, &ps);
    EndPaint(frame, &ps);
}

}  // namespace

LRESULT GaugeFrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return onCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    case WM_PAINT: onPaint(hwnd); return 0;
    case WM_KILLFOCUS: SetFocus(hwnd); return 0;
    case WM_USER: SendMessage(gaugeWindow, GAUGE_SETRANGE, wParam, 0); return 0;
    case WM_USER + 2: SendMessage(gaugeWindow, GAUGE_SETPOSITION, wParam, 0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerGaugeFrameClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = GaugeFrameWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "GaugeFrame";
    RegisterClass(&wc);
}
