// The message queue: posted and input messages in arrival order, the quit
// message, and WM_PAINT for invalid windows when nothing else waits.
#include <algorithm>
#include <deque>
#include <functional>

#include "platform/core/backend.h"
#include "platform/core/testing_internal.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

std::deque<MSG> queue;
bool quitPending = false;
int quitCode = 0;
DWORD tick = 0;

bool isOrBelow(HWND hwnd, HWND filter) {
    if (filter == 0) return true;
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (h == filter) return true;
        Window* w = findWindow(h);
        if (!w || !(w->style & WS_CHILD)) break;
    }
    return false;
}

bool inRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// Windows that need painting, parents before their children.
HWND findPaintWindow(HWND filter) {
    std::vector<HWND> order;
    std::function<void(HWND)> walk = [&](HWND h) {
        order.push_back(h);
        Window* w = findWindow(h);
        if (w)
            for (HWND c : w->children) walk(c);
    };
    for (HWND top : topLevelWindows()) walk(top);
    for (HWND h : order) {
        Window* w = findWindow(h);
        if (w && w->hasUpdate && IsWindowVisible(h) && isOrBelow(h, filter)) return h;
    }
    return 0;
}

}  // namespace

void postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    queue.push_back(MSG{hwnd, message, wParam, lParam, ++tick, {0, 0}});
}

bool messagesWaiting() { return !queue.empty() || quitPending || findPaintWindow(0) != 0; }

void forgetWindow(HWND hwnd) {
    queue.erase(std::remove_if(queue.begin(), queue.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                queue.end());
    forgetFocusAndCapture(hwnd);
}

void resetQueue() {
    queue.clear();
    quitPending = false;
    quitCode = 0;
}

void waitForInput() {
    if (testing::runWaitHook()) return;
    backend().wait();
}

}  // namespace plat

using namespace plat;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !IsWindow(hwnd)) return FALSE;
    postInputMessage(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    backend().pump();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!isOrBelow(it->hwnd, hwnd) || !inRange(it->message, first, last)) continue;
        if (msg) *msg = *it;
        if (flags & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    if (quitPending && hwnd == 0 && inRange(WM_QUIT, first, last)) {
        if (msg) *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(quitCode), quitCode, ++tick, {0, 0}};
        if (flags & PM_REMOVE) quitPending = false;
        return TRUE;
    }
    if (inRange(WM_PAINT, first, last)) {
        HWND p = findPaintWindow(hwnd);
        if (p) {
            // A paint message stays until the window is validated.
            if (msg) *msg = MSG{p, WM_PAINT, 0, 0, ++tick, {0, 0}};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    for (;;) {
        if (PeekMessage(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
        waitForInput();
    }
}

BOOL WaitMessage() {
    backend().pump();
    if (!messagesWaiting()) waitForInput();
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || msg->hwnd == 0) return 0;
    if (!IsWindow(msg->hwnd)) return 0;
    LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window procedure that ignores WM_PAINT must not be asked forever.
        Window* w = findWindow(msg->hwnd);
        if (w && w->hasUpdate) ValidateRect(msg->hwnd, nullptr);
    }
    return r;
}
