// Screen, system metrics and colours, message boxes, beeps, and the backend in use.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/display.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

Backend defaultBackend;
// Atomic: worker threads wake the backend through it.
std::atomic<Backend*> current = &defaultBackend;

constexpr COLORREF classicColours[COLOR_COUNT] = {
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(255, 255, 232), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255),
};

struct SystemInformation {
    COLORREF colours[COLOR_COUNT];
    DisplayColours display;
    SystemInformation() { std::copy(std::begin(classicColours), std::end(classicColours), colours); }
};

SystemInformation& info() {
    static SystemInformation state;
    return state;
}

}  // namespace

void resetSystemInformation() { info() = SystemInformation{}; }

void setDisplayColours(const DisplayColours& colours) { info().display = colours; }
DisplayColours displayColours() { return info().display; }

void setBackend(Backend* b) { current = b ? b : &defaultBackend; }
Backend& backend() { return *current; }
SIZE screenSize() { return backend().screenSize(); }

}  // namespace plat

using namespace plat;

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return screenSize().cx;
    case SM_CYSCREEN: return screenSize().cy;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CYCAPTION: return 20;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    default: return 0;
    }
}

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= COLOR_COUNT) return 0;
    return info().colours[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colours) {
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < COLOR_COUNT) info().colours[indexes[i]] = colours[i] & 0xFFFFFF;
    // Every window hears of it, child controls too, parents first, and is
    // drawn again in the new colours.
    for (HWND h : allWindowsInOrder()) {
        if (!IsWindow(h)) continue;
        SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
        InvalidateRect(h, nullptr, TRUE);
    }
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    // A box stops the program's own loop like any modal dialog.
    HWND top = owner ? topLevelOf(owner) : 0;
    bool wasEnabled = top && IsWindowEnabled(top);
    if (wasEnabled) EnableWindow(top, FALSE);
    int answer = backend().messageBox(owner, text ? text : "", caption ? caption : "", flags);
    if (wasEnabled) EnableWindow(top, TRUE);
    return answer;
}

void MessageBeep(UINT kind) {
    backend().beep(kind);
}

const char* AnsiPrev(const char* start, const char* current) {
    // Single-byte text only: the previous character is the previous byte.
    return current > start ? current - 1 : start;
}

const char* AnsiNext(const char* current) { return *current ? current + 1 : current; }
