// Which top-level window is active, and where the activation of a window
// disabled under a modal pop-up goes instead.
#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

bool isOwnedBy(HWND popup, HWND owner) {
    for (Window* w = findWindow(popup); w && w->owner; w = findWindow(w->owner))
        if (w->owner == owner) return true;
    return false;
}

bool showsOnTop(HWND popup, HWND owner) {
    Window* w = findWindow(popup);
    return w && w->visible && !(w->style & WS_CHILD) && isOwnedBy(popup, owner);
}

// The pop-up owned by `owner` that was active last, else the newest shown one.
HWND popupOf(HWND owner) {
    HWND last = findWindow(owner)->lastActivePopup;
    if (showsOnTop(last, owner)) return last;
    HWND newest = 0;
    for (HWND h : topLevelWindows())
        if (showsOnTop(h, owner)) newest = h;
    return newest;
}

}  // namespace

void noteActivated(HWND topLevel) {
    for (Window* w = findWindow(findWindow(topLevel)->owner); w; w = findWindow(w->owner))
        w->lastActivePopup = topLevel;
}

void windowActivated(HWND topLevel) {
    Window* w = findWindow(topLevel);
    if (!w || (w->style & WS_CHILD)) return;
    if (!(w->style & WS_DISABLED)) {
        noteActivated(topLevel);
        return;
    }
    // Down the chain of pop-ups to the one that takes input; one disabled
    // at the end has a modal window of the backend's own over it.
    HWND target = topLevel;
    while (!IsWindowEnabled(target)) {
        HWND popup = popupOf(target);
        if (!popup) break;
        target = popup;
    }
    MessageBeep(0);
    backend().activateWindow(target);
}

}  // namespace plat

BOOL BringWindowToTop(HWND hwnd) {
    plat::Window* w = plat::findWindow(hwnd);
    if (!w || !w->visible || (w->style & WS_CHILD)) return FALSE;
    plat::noteActivated(hwnd);
    plat::backend().activateWindow(hwnd);
    return TRUE;
}
