// Screen, system metrics and colours, message boxes, beeps, and the backend in use.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/testing_internal.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

Backend defaultBackend;
Backend* current = &defaultBackend;

COLORREF sysColours[COLOR_COUNT] = {
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(255, 255, 232), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255),
};

void windowTree(HWND hwnd, std::vector<HWND>* out) {
    out->push_back(hwnd);
    if (Window* w = findWindow(hwnd))
        for (HWND child : w->children) windowTree(child, out);
}

}  // namespace

void setBackend(Backend* b) { current = b ? b : &defaultBackend; }
Backend& backend() { return *current; }
SIZE screenSize() { return current->screenSize(); }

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
    return sysColours[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colours) {
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < COLOR_COUNT) sysColours[indexes[i]] = colours[i] & 0xFFFFFF;
    // Every window hears of it, child controls too, parents first, and is
    // drawn again in the new colours.
    std::vector<HWND> all;
    for (HWND top : topLevelWindows()) windowTree(top, &all);
    for (HWND h : all) {
        if (!IsWindow(h)) continue;
        SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
        InvalidateRect(h, nullptr, TRUE);
    }
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    testing::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", flags};
    int answer = IDOK;
    if (testing::answerMessageBox(call, &answer)) return answer;
    // A box stops the program's own loop like any modal dialog.
    HWND top = owner ? topLevelOf(owner) : 0;
    bool wasEnabled = top && IsWindowEnabled(top);
    if (wasEnabled) EnableWindow(top, FALSE);
    answer = backend().messageBox(owner, call.text.c_str(), call.caption.c_str(), flags);
    if (wasEnabled) EnableWindow(top, TRUE);
    return answer;
}

void MessageBeep(UINT kind) {
    testing::noteBeep();
    backend().beep(kind);
}

const char* AnsiPrev(const char* start, const char* current) {
    // Single-byte text only: the previous character is the previous byte.
    return current > start ? current - 1 : start;
}

const char* AnsiNext(const char* current) { return *current ? current + 1 : current; }
