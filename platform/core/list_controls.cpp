// Controls that choose a value from many: the drop-down list combo box and
// the scroll bar. Toolkits show them natively; the core keeps their state and
// tells their parents what the user did.
#include <algorithm>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

// The parent is told at once through SendMessage, unlike controlSelected, which posts. Nothing
// happens when there is no parent.
void notifyParent(Window* w, WORD code) {
    if (w->parent) SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(w->handle, code));
}

// A new selection from the keyboard, told to the parent only when it changed.
void selectByKey(Window* w, int index) {
    const int count = static_cast<int>(w->items.size());
    // An empty list ignores the keys. Clamping holds the selection at the ends: Up on item 0 stays
    // at 0 and sends nothing. With no selection (-1), Up asks for -2, which clamps to 0 and
    // selects the first item.
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    if (index == w->selection) return;
    w->selection = index;
    backend().stateChanged(w->handle);
    notifyParent(w, CBN_SELCHANGE);
}

// Page Up and Page Down jump to the ends, like Home and End. Any other key is ignored, and 0 is
// always returned.
LRESULT comboKey(Window* w, WPARAM key) {
    const int at = w->selection;
    switch (key) {
    case VK_UP: selectByKey(w, at - 1); break;
    case VK_DOWN: selectByKey(w, at + 1); break;
    case VK_HOME:
    case VK_PRIOR: selectByKey(w, 0); break;
    case VK_END:
    case VK_NEXT: selectByKey(w, static_cast<int>(w->items.size()) - 1); break;
    }
    return 0;
}

bool isVertical(const Window* w) { return (w->style & SBS_VERT) != 0; }

// Matches only SB_CTL on a scroll-bar control. For SB_HORZ or SB_VERT it gives null, so the scroll
// functions below do nothing or report 0.
Window* scrollControl(HWND hwnd, int bar) {
    Window* w = findWindow(hwnd);
    return w && bar == SB_CTL && w->kind == ControlKind::ScrollBar ? w : nullptr;
}

}  // namespace

// The items and the selection live in the Window. Every change here calls stateChanged so the
// native widget follows.
LRESULT comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    switch (message) {
    case WM_CREATE:
        w->kind = ControlKind::ComboBox;
        return 0;
    case CB_ADDSTRING:
        w->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        backend().stateChanged(hwnd);
        // Items are always appended, never sorted, so the new index is the last one.
        return static_cast<LRESULT>(w->items.size()) - 1;
    case CB_RESETCONTENT:
        w->items.clear();
        // Emptying the list also clears the choice.
        w->selection = -1;
        backend().stateChanged(hwnd);
        return 0;
    case CB_GETCOUNT:
        return static_cast<LRESULT>(w->items.size());
    case CB_GETCURSEL:
        return w->selection;
    case CB_SETCURSEL: {
        // As the old control: -1 clears the choice; past the end is refused.
        const int index = static_cast<int16_t>(wParam);
        // wParam is read as a signed 16-bit value, so 0xFFFF becomes -1 and clears the choice.
        if (index >= static_cast<int>(w->items.size())) return CB_ERR;
        w->selection = index < 0 ? -1 : index;
        backend().stateChanged(hwnd);
        return w->selection;
    }
    case CB_GETLBTEXT: {
        if (wParam >= w->items.size() || !lParam) return CB_ERR;
        const std::string& text = w->items[wParam];
        // Copies the whole string and its terminator, so the caller's buffer must hold size + 1
        // bytes. The length returned leaves out the terminator.
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case WM_GETDLGCODE:
        // Asks the dialog to leave the arrow keys to the combo box rather than use them to move
        // between controls.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        return comboKey(w, wParam);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    switch (message) {
    case WM_CREATE:
        w->kind = ControlKind::ScrollBar;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void controlSelected(HWND comboBox, int index) {
    Window* w = findWindow(comboBox);
    // Rejects an index outside the list, the item already chosen, and a disabled box, so the
    // parent hears only of real changes.
    if (!w || w->kind != ControlKind::ComboBox || index < 0 || index >= static_cast<int>(w->items.size()) ||
        index == w->selection || !IsWindowEnabled(comboBox))
        return;
    w->selection = index;
    if (w->parent)
        postInputMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(comboBox, CBN_SELCHANGE));
}

void controlScrolled(HWND scrollBar, WPARAM code, int position) {
    Window* w = findWindow(scrollBar);
    if (!w || w->kind != ControlKind::ScrollBar || !w->parent || !IsWindowEnabled(scrollBar)) return;
    // The stored scrollPos is not touched here; it changes only through SetScrollPos or
    // SetScrollRange.
    position = std::clamp(position, w->scrollMin, w->scrollMax);
    // lParam carries the position in its low word and the control's handle in its high word.
    postInputMessage(w->parent, isVertical(w) ? WM_VSCROLL : WM_HSCROLL, code,
                     MAKELPARAM(static_cast<WORD>(position), scrollBar));
}

}  // namespace plat

using namespace plat;

int SetScrollPos(HWND hwnd, int bar, int position, BOOL) {
    Window* w = scrollControl(hwnd, bar);
    if (!w) return 0;
    const int previous = w->scrollPos;
    // The redraw flag is ignored. The backend hears only of a change, and the old position is
    // returned.
    w->scrollPos = std::clamp(position, w->scrollMin, w->scrollMax);
    if (w->scrollPos != previous) backend().stateChanged(hwnd);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = scrollControl(hwnd, bar);
    return w ? w->scrollPos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL) {
    Window* w = scrollControl(hwnd, bar);
    if (!w) return;
    // An empty or reversed range is a bar with nowhere to go.
    maximum = std::clamp(maximum, minimum, minimum + 32767);
    w->scrollMin = minimum;
    w->scrollMax = maximum;
    // The current position is pulled into the new range. For example, minimum 10 with maximum 5
    // becomes 10..10, and 0..100000 becomes 0..32767.
    w->scrollPos = std::clamp(w->scrollPos, minimum, maximum);
    backend().stateChanged(hwnd);
}

void GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
    Window* w = scrollControl(hwnd, bar);
    // An unknown bar reports 0 for both ends.
    if (minimum) *minimum = w ? w->scrollMin : 0;
    if (maximum) *maximum = w ? w->scrollMax : 0;
}
