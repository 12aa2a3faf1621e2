// The message queue: posted and input messages in arrival order, the quit
// message, and WM_PAINT for invalid windows when nothing else waits.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

bool isOrBelow(HWND hwnd, HWND filter) {
    // A null filter matches everything, including messages posted to handle 0.
    if (filter == 0) return true;
    // The climb passes only through child windows, so a pop-up does not count as lying below its
    // owner.
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (h == filter) return true;
        Window* w = findWindow(h);
        if (!w || !(w->style & WS_CHILD)) break;
    }
    return false;
}

bool inRange(UINT message, UINT first, UINT last) {
    // A range of 0 to 0 means every message.
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// The first window that needs painting, parents before their children.
HWND findPaintWindow(HWND filter) {
    for (HWND h : allWindowsInOrder()) {
        Window* w = findWindow(h);
        // The order comes from allWindowsInOrder. A hidden window with an update is skipped and
        // stays pending.
        if (w && w->hasUpdate && IsWindowVisible(h) && isOrBelow(h, filter)) return h;
    }
    return 0;
}

// Messages other threads posted, until the loop's thread takes them in.
struct ThreadMail {
    std::mutex mutex;
    std::vector<MSG> messages;
};

ThreadMail& threadMail() {
    static ThreadMail mail;
    return mail;
}

// Behind what the queue holds already, in the order they were posted.
void takeThreadMail() {
    ThreadMail& mail = threadMail();
    std::lock_guard lock(mail.mutex);
    for (MSG m : mail.messages) {
        // Each message gets a fresh tick as it enters the queue, so message times keep rising.
        m.time = ++queueState().tick;
        queueState().queue.push_back({m, 0});
    }
    mail.messages.clear();
}

}  // namespace

QueueState& queueState() {
    static QueueState state;
    return state;
}

void postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned keys) {
    // Posted and input messages share one queue, and the tick serves as the message time.
    queueState().queue.push_back({MSG{hwnd, message, wParam, lParam, ++queueState().tick, {0, 0}}, keys});
}

bool messagesWaiting() {
    takeThreadMail();
    // Pulls in thread mail first, so messages from other threads count as waiting.
    return !queueState().queue.empty() || queueState().quitPending || findPaintWindow(0) != 0;
}

void forgetWindow(HWND hwnd) {
    auto& q = queueState().queue;
    // Drops the window's pending messages from the queue and from the thread mail, then its focus
    // and capture.
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
            q.end());
    {
        ThreadMail& mail = threadMail();
        std::lock_guard lock(mail.mutex);
        std::erase_if(mail.messages, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    }
    forgetFocusAndCapture(hwnd);
}

void resetQueue() {
    // Clears the queue, the pending quit, the focus, the capture and the counters, along with any
    // thread mail.
    queueState() = QueueState{};
    ThreadMail& mail = threadMail();
    std::lock_guard lock(mail.mutex);
    mail.messages.clear();
}

void waitForInput() { backend().wait(); }

}  // namespace plat

using namespace plat;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    // Calls the window procedure directly and at once, bypassing the queue. It returns 0 for an
    // unknown window.
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handle 0 is allowed, but DispatchMessage drops such messages, so the loop has to handle them
    // itself.
    if (hwnd != 0 && !IsWindow(hwnd)) return FALSE;
    postInputMessage(hwnd, message, wParam, lParam);
    return TRUE;
}

BOOL PostMessageFromThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        ThreadMail& mail = threadMail();
        std::lock_guard lock(mail.mutex);
        // The time is the loop's to give; the window is checked when it is dispatched.
        mail.messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    }
    // Wakes the loop's thread in case it is waiting for input.
    backend().wake();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    // The quit is not queued. PeekMessage reports it only after every queued message matching the
    // filter has been taken.
    queueState().quitPending = true;
    queueState().quitCode = exitCode;
}

// Queued messages come first in arrival order, then the quit (only when no window filter is
// given), then WM_PAINT, which is lowest.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    backend().pump();
    takeThreadMail();
    auto& q = queueState().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!isOrBelow(it->msg.hwnd, hwnd) || !inRange(it->msg.message, first, last)) continue;
        if (msg) *msg = it->msg;
        if (flags & PM_REMOVE) {
            // The modifiers of a key message become the state GetKeyState reports only when that
            // message is removed.
            if (it->msg.message >= WM_KEYDOWN && it->msg.message <= WM_SYSKEYUP) queueState().keys = it->keys;
            q.erase(it);
        }
        return TRUE;
    }
    if (queueState().quitPending && hwnd == 0 && inRange(WM_QUIT, first, last)) {
        if (msg) *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(queueState().quitCode), 0, ++queueState().tick, {0, 0}};
        // The quit stays pending unless PM_REMOVE is given.
        if (flags & PM_REMOVE) queueState().quitPending = false;
        return TRUE;
    }
    if (inRange(WM_PAINT, first, last)) {
        HWND p = findPaintWindow(hwnd);
        if (p) {
            // A paint message stays until the window is validated.
            if (msg) *msg = MSG{p, WM_PAINT, 0, 0, ++queueState().tick, {0, 0}};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WaitMessage() {
    backend().pump();
    if (!messagesWaiting()) waitForInput();
    return TRUE;
}

BOOL WaitMessageTimeout(DWORD milliseconds) {
    backend().pump();
    // Waits at most once, then reports whether anything arrived.
    if (!messagesWaiting() && milliseconds > 0) backend().waitFor(milliseconds);
    return messagesWaiting() ? TRUE : FALSE;
}

DWORD GetTickCount() {
    using namespace std::chrono;
    // Milliseconds of the steady clock, truncated to 32 bits, so the value wraps.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// No character messages are made from key messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || msg->hwnd == 0) return 0;
    // Messages for a window destroyed since they were posted are dropped here, which is where
    // PostMessageFromThread's messages get their window checked.
    if (!IsWindow(msg->hwnd)) return 0;
    LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window procedure that ignores WM_PAINT must not be asked forever.
        Window* w = findWindow(msg->hwnd);
        if (w && w->hasUpdate) ValidateRect(msg->hwnd, nullptr);
    }
    return r;
}
