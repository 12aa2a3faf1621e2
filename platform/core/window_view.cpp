// What backends may read of a window.
#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

WindowKind kindOf(const Window& w) {
    // A control kind takes precedence. Only a window with ControlKind::None is sorted by its style
    // and dialog flag.
    switch (w.kind) {
    case ControlKind::PushButton: return WindowKind::PushButton;
    case ControlKind::DefPushButton: return WindowKind::DefPushButton;
    case ControlKind::RadioButton: return WindowKind::RadioButton;
    case ControlKind::CheckBox: return WindowKind::CheckBox;
    case ControlKind::GroupBox: return WindowKind::GroupBox;
    case ControlKind::Static: return WindowKind::Static;
    case ControlKind::Icon: return WindowKind::Icon;
    case ControlKind::Edit: return WindowKind::Edit;
    case ControlKind::ComboBox: return WindowKind::ComboBox;
    case ControlKind::ScrollBar: return WindowKind::ScrollBar;
    case ControlKind::None: break;
    }
    if (w.style & WS_CHILD) return WindowKind::Child;
    return w.isDialog ? WindowKind::Dialog : WindowKind::TopLevel;
}

}  // namespace

bool viewWindow(HWND hwnd, WindowView* out) {
    Window* w = findWindow(hwnd);
    if (!w || !out) return false;
    out->handle = hwnd;
    out->kind = kindOf(*w);
    out->style = w->style;
    // Parent is reported only for children. Owner and menu (below) are reported only for
    // non-children, so a backend sees one kind of link per window.
    out->parent = (w->style & WS_CHILD) ? w->parent : 0;
    out->owner = (w->style & WS_CHILD) ? 0 : w->owner;
    out->text = w->text;
    out->visible = w->visible;
    out->enabled = !(w->style & WS_DISABLED);
    out->check = w->check;
    out->pushed = w->pushed;
    out->textLimit = w->textLimit;
    out->items = w->items;
    out->selection = w->selection;
    out->scrollMin = w->scrollMin;
    out->scrollMax = w->scrollMax;
    out->scrollPos = w->scrollPos;
    out->icon = w->cls ? w->cls->wc.hIcon : 0;
    out->menu = (w->style & WS_CHILD) ? 0 : w->menu;
    if (w->style & WS_CHILD) {
        // A child's rect is given in top-level surface coordinates: its client origin minus its
        // own border, keeping the outer size. For example, origin (11,6), border 1 and a 20x10
        // rect give {10,5,30,15}.
        POINT o = clientOriginInSurface(hwnd);
        out->rect = {o.x - w->border.left, o.y - w->border.top, o.x - w->border.left + (w->rect.right - w->rect.left),
                     o.y - w->border.top + (w->rect.bottom - w->rect.top)};
    } else {
        out->rect = w->rect;
    }
    // Negative client sizes, from borders wider than the rect, are reported as 0.
    out->client = {w->clientWidth() > 0 ? w->clientWidth() : 0, w->clientHeight() > 0 ? w->clientHeight() : 0};
    return true;
}

std::vector<HWND> childWindows(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->children : std::vector<HWND>{};
}

const Surface* windowSurface(HWND topLevel) {
    Window* w = findWindow(topLevel);
    return w ? w->surface.get() : nullptr;
}

RECT takeDirtyRect(HWND topLevel) {
    Window* w = findWindow(topLevel);
    if (!w || !w->surface) return {0, 0, 0, 0};
    RECT d = w->surface->dirty;
    // Taking the rect also clears it, so each drawn area is handed out once. A second call returns
    // an empty rect until more is drawn.
    w->surface->dirty = {0, 0, 0, 0};
    return d;
}

}  // namespace plat
