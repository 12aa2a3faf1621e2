// Window classes, the window tree, window words and geometry.
#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

struct ClassKey {
    std::string name;
    bool operator<(const ClassKey& o) const { return strcasecmp(name.c_str(), o.name.c_str()) < 0; }
};

std::map<ClassKey, WindowClass>& classes() {
    static std::map<ClassKey, WindowClass> table;
    return table;
}

std::map<HWND, std::unique_ptr<Window>>& windows() {
    static std::map<HWND, std::unique_ptr<Window>> table;
    return table;
}

HWND nextHandle = 1;

HWND allocateHandle() {
    auto& table = windows();
    for (;;) {
        HWND h = nextHandle++;
        if (nextHandle == 0) nextHandle = 1;
        if (h != 0 && table.find(h) == table.end()) return h;
    }
}

}  // namespace

// Non-client widths of a window of this style.
RECT nonClientFor(DWORD style, bool child, bool hasMenu) {
    // An overlapped window always has a caption and a border.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION;
    RECT b{0, 0, 0, 0};
    if (style & WS_THICKFRAME) {
        b = {4, 4, 4, 4};
    } else if ((style & WS_DLGFRAME) && !(style & WS_BORDER)) {
        b = {4, 4, 4, 4};
    } else if (style & (WS_BORDER | WS_DLGFRAME)) {
        b = {1, 1, 1, 1};
    }
    if ((style & WS_CAPTION) == WS_CAPTION) b.top += GetSystemMetrics(SM_CYCAPTION) - 1;
    if (hasMenu && !child) b.top += GetSystemMetrics(SM_CYMENU);
    return b;
}

namespace {

void sendSize(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(w->clientWidth()), static_cast<WORD>(w->clientHeight())));
}

}  // namespace

const WindowClass* findClass(const char* name) {
    if (!name) return nullptr;
    registerBuiltinClasses();
    auto it = classes().find(ClassKey{name});
    return it == classes().end() ? nullptr : &it->second;
}

Window* findWindow(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    auto& table = windows();
    auto it = table.find(hwnd);
    return it == table.end() ? nullptr : it->second.get();
}

HWND topLevelOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        hwnd = w->parent;
        w = findWindow(hwnd);
    }
    return w ? hwnd : 0;
}

POINT clientOriginInSurface(HWND hwnd) {
    POINT p{0, 0};
    Window* w = findWindow(hwnd);
    while (w) {
        p.x += w->border.left;
        p.y += w->border.top;
        if (!(w->style & WS_CHILD) || !w->parent) break;
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = findWindow(w->parent);
    }
    // The surface holds the top-level client only.
    Window* top = findWindow(topLevelOf(hwnd));
    if (top) {
        p.x -= top->border.left;
        p.y -= top->border.top;
    }
    return p;
}

RECT clientClipInSurface(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return {0, 0, 0, 0};
    POINT o = clientOriginInSurface(hwnd);
    RECT clip{o.x, o.y, o.x + std::max(0, w->clientWidth()), o.y + std::max(0, w->clientHeight())};
    if ((w->style & WS_CHILD) && w->parent) {
        RECT parentClip = clientClipInSurface(w->parent);
        IntersectRect(&clip, &clip, &parentClip);
    }
    return clip;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    for (auto& [h, w] : windows())
        if (!(w->style & WS_CHILD)) out.push_back(h);
    return out;
}

void resetWindowManager() {
    for (HWND h : topLevelWindows())
        if (IsWindow(h)) DestroyWindow(h);
    windows().clear();
    nextHandle = 1;
}

void clientMoved(HWND hwnd, int x, int y) {
    Window* w = findWindow(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    OffsetRect(&w->rect, x - w->border.left - w->rect.left, y - w->border.top - w->rect.top);
}

void clientResized(HWND hwnd, int width, int height) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    const int oldWidth = w->clientWidth(), oldHeight = w->clientHeight();
    if (width == oldWidth && height == oldHeight) return;
    w->rect.right = w->rect.left + width + w->border.left + w->border.right;
    w->rect.bottom = w->rect.top + height + w->border.top + w->border.bottom;
    afterResize(hwnd, oldWidth, oldHeight);
}

// A window's client area changed from oldWidth x oldHeight: keep its surface
// in step, repaint as its class asks, and tell it.
void afterResize(HWND hwnd, int oldWidth, int oldHeight) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    const int width = std::max(0, w->clientWidth()), height = std::max(0, w->clientHeight());
    if (w->surface) w->surface->resize(width, height, 0xFFFFFF);
    UINT cs = w->cls ? w->cls->wc.style : 0;
    if (cs & (CS_HREDRAW | CS_VREDRAW)) {
        InvalidateRect(hwnd, nullptr, TRUE);
    } else {
        // Only what the window gained needs painting.
        RECT right{oldWidth, 0, width, height}, below{0, oldHeight, width, height};
        if (!IsRectEmpty(&right)) InvalidateRect(hwnd, &right, TRUE);
        if (!IsRectEmpty(&below)) InvalidateRect(hwnd, &below, TRUE);
    }
    sendSize(hwnd);
}

}  // namespace plat

using namespace plat;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    auto& table = classes();
    ClassKey key{wc->lpszClassName};
    if (table.find(key) != table.end()) return 0;
    WindowClass c;
    c.name = wc->lpszClassName;
    c.wc = *wc;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
    c.wc.lpszClassName = nullptr;
    c.wc.lpszMenuName = nullptr;
    table.emplace(key, std::move(c));
    return static_cast<ATOM>(0xC000 + table.size());
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    if (!className) return FALSE;
    return classes().erase(ClassKey{className}) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* out) {
    const WindowClass* c = findClass(className);
    if (!c) return FALSE;
    if (out) {
        *out = c->wc;
        out->lpszClassName = c->name.c_str();
        out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    }
    return TRUE;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId, instance, param);
}

HWND CreateWindowEx(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    const WindowClass* cls = findClass(className);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    if (child && !findWindow(parent)) return 0;

    auto w = std::make_unique<Window>();
    HWND h = allocateHandle();
    w->handle = h;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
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
        if (!menu && !cls->menuName.empty()) menu = LoadMenu(cls->wc.hInstance, cls->menuName.c_str());
        w->menu = menu;
    }
    w->border = nonClientFor(style, child, w->menu != 0);

    if (!child) {
        SIZE screen = backend().screenSize();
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
        w->surface = std::make_unique<Surface>(std::max(0, w->clientWidth()), std::max(0, w->clientHeight()),
                                               false, 0xFFFFFF);
    }
    windows().emplace(h, std::move(w));
    if (child) findWindow(parent)->children.push_back(h);

    CREATESTRUCT cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style), title,
                    className};
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    if (!IsWindow(h)) return 0;
    backend().windowCreated(h);
    sendSize(h);
    if (IsWindow(h) && (style & WS_VISIBLE)) {
        findWindow(h)->style &= ~WS_VISIBLE;
        ShowWindow(h, SW_SHOW);
    }
    return IsWindow(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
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
    std::vector<HWND> kids = w ? w->children : std::vector<HWND>{};
    for (HWND k : kids) DestroyWindow(k);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    w = findWindow(hwnd);
    if (!w) return TRUE;
    forgetWindow(hwnd);
    if (w->parent) {
        Window* p = findWindow(w->parent);
        if (p) {
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
            if (!p->destroying) InvalidateRect(w->parent, &w->rect, TRUE);
        }
    }
    backend().windowDestroyed(hwnd);
    if (w->surface) forgetSurface(w->surface.get());
    if (w->menu && !(w->style & WS_CHILD)) DestroyMenuInternal(w->menu);
    windows().erase(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    bool was = w->visible;
    bool show = cmd != SW_HIDE;
    if (was == show) return was;
    w->visible = show;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    if (!(w->style & WS_CHILD)) backend().windowShown(hwnd, show);
    else backend().stateChanged(hwnd);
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
        w = findWindow(w->parent);
    }
    return FALSE;
}

void SetWindowText(HWND hwnd, const char* text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

int GetWindowText(HWND hwnd, char* buffer, int size) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

void GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!rect) return;
    *rect = w ? RECT{0, 0, std::max(0, w->clientWidth()), std::max(0, w->clientHeight())} : RECT{0, 0, 0, 0};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = findWindow(hwnd);
    while (w && point) {
        point->x += w->rect.left + w->border.left;
        point->y += w->rect.top + w->border.top;
        if (!(w->style & WS_CHILD)) break;
        w = findWindow(w->parent);
    }
}

void ScreenToClient(HWND hwnd, POINT* point) {
    if (!point) return;
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    point->x -= o.x;
    point->y -= o.y;
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!rect) return;
    if (!w) {
        *rect = {0, 0, 0, 0};
        return;
    }
    *rect = w->rect;
    if ((w->style & WS_CHILD) && w->parent) {
        POINT o{0, 0};
        ClientToScreen(w->parent, &o);
        OffsetRect(rect, o.x, o.y);
    }
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER);
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    RECT old = w->rect;
    if (flags & SWP_NOMOVE) {
        x = old.left;
        y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        width = old.right - old.left;
        height = old.bottom - old.top;
    }
    RECT now{x, y, x + std::max(0, width), y + std::max(0, height)};
    if (EqualRect(&now, &old)) return TRUE;
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    const int oldWidth = w->clientWidth(), oldHeight = w->clientHeight();
    w->rect = now;
    // The parent shows again what the child no longer covers.
    RECT kept;
    bool stillCovered = IntersectRect(&kept, &old, &now) && EqualRect(&kept, &old);
    if ((w->style & WS_CHILD) && w->parent && w->visible && !stillCovered) InvalidateRect(w->parent, &old, TRUE);
    backend().windowMoved(hwnd);
    if (sized) {
        afterResize(hwnd, oldWidth, oldHeight);
    } else if (w->visible) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return TRUE;
}

HWND GetParent(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetDesktopWindow() { return 0; }

namespace {

// Reads, and with `value` also writes, a value at `index` of a window's extra
// bytes; the old value, or 0 when the index lies outside them.
template <typename T>
T extraValue(HWND hwnd, int index, const T* value) {
    Window* w = findWindow(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) + sizeof(T) > w->extra.size()) return 0;
    T old;
    std::memcpy(&old, w->extra.data() + index, sizeof(T));
    if (value) std::memcpy(w->extra.data() + index, value, sizeof(T));
    return old;
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (w && index == GWW_ID) return static_cast<WORD>(w->id);
    return extraValue<WORD>(hwnd, index, nullptr);
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) { return extraValue(hwnd, index, &value); }

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (w && index == GWL_STYLE) return static_cast<LONG>(w->style);
    return extraValue<LONG>(hwnd, index, nullptr);
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = findWindow(hwnd);
    if (w && index == GWL_STYLE) {
        LONG old = static_cast<LONG>(w->style);
        w->style = static_cast<DWORD>(value);
        return old;
    }
    return extraValue(hwnd, index, &value);
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->id : 0;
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

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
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
