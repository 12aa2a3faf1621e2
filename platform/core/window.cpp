// The window tree: creating, finding, showing and destroying windows.
#include <algorithm>
#include <functional>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {


// Handles come from a counter that skips 0 when it wraps and skips any handle still held by a live
// window.
HWND allocateHandle() {
    auto& wm = windowManager();
    for (;;) {
        HWND h = wm.nextHandle++;
        if (wm.nextHandle == 0) wm.nextHandle = 1;
        if (h != 0 && wm.windows.find(h) == wm.windows.end()) return h;
    }
}

}  // namespace

// There is one window manager per process; resetWindowManager replaces it with a fresh state.
WindowManagerState& windowManager() {
    static WindowManagerState state;
    return state;
}

Window* findWindow(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    auto& windows = windowManager().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// Climbs only while the window is a child with a parent, so an owned pop-up counts as its own top
// level. Returns 0 for an unknown handle or when a parent on the way is gone.
HWND topLevelOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        hwnd = w->parent;
        w = findWindow(hwnd);
    }
    return w ? hwnd : 0;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    for (auto& [h, w] : windowManager().windows)
        if (!(w->style & WS_CHILD)) out.push_back(h);
    return out;
}

std::vector<HWND> allWindowsInOrder() {
    std::vector<HWND> order;
    // Depth-first walk: each parent comes before its children, and children come in the order they
    // were added.
    std::function<void(HWND)> walk = [&](HWND h) {
        order.push_back(h);
        if (Window* w = findWindow(h))
            for (HWND c : w->children) walk(c);
    };
    for (HWND top : topLevelWindows()) walk(top);
    return order;
}

void resetWindowManager() {
    // Destroying a top-level window also destroys its children. A window already destroyed as an
    // owned pop-up of an earlier one fails the IsWindow check and is skipped.
    for (HWND h : topLevelWindows())
        if (IsWindow(h)) DestroyWindow(h);
    windowManager() = WindowManagerState{};
}

}  // namespace plat

using namespace plat;

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId, instance, param);
}

HWND CreateWindowEx(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    const WindowClass* cls = findClass(className);
    if (!cls) {
        debugFailure("no window class", className);
        return 0;
    }
    bool child = (style & WS_CHILD) != 0;
    // A child needs an existing parent and takes menuOrId as its control id. A top-level window
    // takes parent as its owner and menuOrId as its menu.
    if (child && !findWindow(parent)) return 0;

    auto w = std::make_unique<Window>();
    HWND h = allocateHandle();
    w->handle = h;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->isDialog = w->proc == dialogWndProc;
    w->style = style;
    w->instance = instance;
    w->text = title ? title : "";
    w->extra.assign(static_cast<size_t>(std::max(0, cls->wc.cbWndExtra)), 0);
    if (child) {
        w->parent = parent;
        w->id = menuOrId;
    } else {
        w->owner = parent;
        HMENU menu = menuOrId;
        // When no menu is given, the class menu is loaded, if the class names one.
        if (!menu && !cls->menuName.empty()) menu = LoadMenu(cls->wc.hInstance, cls->menuName.c_str());
        w->menu = menu;
    }
    w->border = nonClientFor(style, child, w->menu != 0);

    if (!child) {
        SIZE screen = backend().screenSize();
        // CW_USEDEFAULT in x also replaces y, and in width also replaces height. On a 640x480
        // screen this gives position (80, 60) and size 426x320.
        if (x == CW_USEDEFAULT) {
            x = screen.cx / 8;
            y = screen.cy / 8;
        }
        if (width == CW_USEDEFAULT) {
            width = screen.cx * 2 / 3;
            height = screen.cy * 2 / 3;
        }
    }
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    if (!child) {
        // Only top-level windows own a surface, sized to the client area and filled white; child
        // windows draw into their top-level window's surface.
        w->surface = std::make_unique<Surface>(std::max(0, w->clientWidth()), std::max(0, w->clientHeight()),
                                               false, 0xFFFFFF);
    }
    // The window is entered in the table before WM_NCCREATE, so its procedure can already use the
    // handle.
    windowManager().windows.emplace(h, std::move(w));
    if (child) findWindow(parent)->children.push_back(h);

    CREATESTRUCT cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style), title,
                    className};
    // A zero from WM_NCCREATE or -1 from WM_CREATE aborts creation and destroys the half-made
    // window.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    // The procedure may destroy the window during any message, so each step after a send checks
    // IsWindow again.
    if (!IsWindow(h)) return 0;
    backend().windowCreated(h);
    sendSize(h);
    if (IsWindow(h) && (style & WS_VISIBLE)) {
        // ShowWindow sets WS_VISIBLE again together with the visible flag and the backend notice.
        findWindow(h)->style &= ~WS_VISIBLE;
        ShowWindow(h, SW_SHOW);
    }
    return IsWindow(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // The destroying flag stops re-entry when a procedure, or an owned window's teardown, calls
    // DestroyWindow again on this handle.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;

    // Owned pop-ups go first.
    for (HWND other : topLevelWindows()) {
        Window* o = findWindow(other);
        if (o && o->owner == hwnd) DestroyWindow(other);
    }
    if (w->visible) {
        w->visible = false;
        if (!(w->style & WS_CHILD)) backend().windowShown(hwnd, false);
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = findWindow(hwnd);
    // The child list is copied because each child's destruction removes that child from the
    // parent's list.
    std::vector<HWND> kids = w ? w->children : std::vector<HWND>{};
    for (HWND k : kids) DestroyWindow(k);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    // A handler may already have removed the window, in which case nothing is left to tear down.
    w = findWindow(hwnd);
    if (!w) return TRUE;
    forgetWindow(hwnd);
    if (w->parent) {
        Window* p = findWindow(w->parent);
        if (p) {
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
            // The parent's area under the child is repainted unless the parent is itself being
            // destroyed.
            if (!p->destroying) InvalidateRect(w->parent, &w->rect, TRUE);
        }
    }
    backend().windowDestroyed(hwnd);
    if (w->surface) forgetSurface(w->surface.get());
    // Only a top-level window's menu field holds a menu, so only then is the menu destroyed with
    // the window.
    if (w->menu && !(w->style & WS_CHILD)) destroyMenu(w->menu);
    windowManager().windows.erase(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    bool was = w->visible;
    bool show = cmd != SW_HIDE;
    // Returns the previous visibility. When nothing changes, no backend notice or repaint follows.
    if (was == show) return was;
    w->visible = show;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    if (!(w->style & WS_CHILD)) {
        // A top-level window shown is the active one.
        if (show) noteActivated(hwnd);
        backend().windowShown(hwnd, show);
    } else {
        backend().stateChanged(hwnd);
    }
    if (show) {
        InvalidateRect(hwnd, nullptr, TRUE);
    } else if ((w->style & WS_CHILD) && w->parent) {
        InvalidateRect(w->parent, &w->rect, TRUE);
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w) {
        if (!w->visible) return FALSE;
        if (!(w->style & WS_CHILD)) return TRUE;
        // A window is visible only if it and every parent up to its top-level window are visible.
        w = findWindow(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    for (HWND c : w->children) {
        Window* k = findWindow(c);
        if (k && k->id == id) return c;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->id : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Messages, the backend notice and the repaint follow only an actual change. The return value
    // is the previous state, where TRUE means the window was disabled.
    if (wasDisabled != !enable) {
        SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
        backend().stateChanged(hwnd);
        if (w->kind != ControlKind::None) InvalidateRect(hwnd, nullptr, TRUE);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}
