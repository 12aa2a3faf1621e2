// Modal dialogs from templates, run in a nested message loop until EndDialog,
// and their keyboard interface.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"
#include "platform/resource.h"

namespace plat {

namespace {

bool isPushButton(const Window* w) {
    return w && (w->kind == ControlKind::PushButton || w->kind == ControlKind::DefPushButton);
}

// Statics and group boxes only show; everything else (buttons, edit boxes,
// controls of the program's own classes) can hold the focus.
bool canTakeFocus(const Window* w) {
    if (!w || !w->visible || (w->style & WS_DISABLED)) return false;
    return w->kind != ControlKind::Static && w->kind != ControlKind::Icon && w->kind != ControlKind::GroupBox;
}

int indexOf(const std::vector<HWND>& kids, HWND hwnd) {
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    return it == kids.end() ? -1 : static_cast<int>(it - kids.begin());
}

// The next control after `from` (or from the start) in template order, going
// round, for which `wanted` holds; 0 when there is none.
template <class Wanted>
HWND nextControl(HWND dialog, HWND from, bool backwards, Wanted wanted) {
    Window* d = findWindow(dialog);
    if (!d) return 0;
    const std::vector<HWND>& kids = d->children;
    const int n = static_cast<int>(kids.size());
    int start = indexOf(kids, from);
    if (start < 0) start = backwards ? n : -1;
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (backwards ? -step : step)) % n + n) % n;
        if (wanted(findWindow(kids[static_cast<size_t>(i)]))) return kids[static_cast<size_t>(i)];
    }
    return 0;
}

bool isTabStop(const Window* w) { return canTakeFocus(w) && (w->style & WS_TABSTOP); }

HWND firstTabStop(HWND dialog) { return nextControl(dialog, 0, false, isTabStop); }

// The controls [first, end) of the group holding child `at`: from a WS_GROUP
// control up to the next.
std::pair<int, int> groupAround(const std::vector<HWND>& kids, int at) {
    auto starts = [&kids](int i) { return (findWindow(kids[static_cast<size_t>(i)])->style & WS_GROUP) != 0; };
    int first = at, end = at + 1;
    while (first > 0 && !starts(first)) --first;
    while (end < static_cast<int>(kids.size()) && !starts(end)) ++end;
    return {first, end};
}

// Tab leaves the focus's group for the next group's tab stop; in a group of
// radio buttons the focus lands on the checked one, where the arrows go on.
HWND nextTabStop(HWND dialog, HWND focus, bool backwards) {
    const std::vector<HWND>& kids = findWindow(dialog)->children;
    const int at = indexOf(kids, focus);
    auto [first, end] = at < 0 ? std::pair<int, int>{0, 0} : groupAround(kids, at);
    HWND next = nextControl(dialog, focus, backwards, [&](const Window* w) {
        int i = w ? indexOf(kids, w->handle) : -1;
        return isTabStop(w) && (i < first || i >= end);
    });
    if (!next) return 0;
    auto [from, to] = groupAround(kids, indexOf(kids, next));
    for (int i = from; i < to; ++i) {
        Window* k = findWindow(kids[static_cast<size_t>(i)]);
        if (k->kind == ControlKind::RadioButton && k->check && canTakeFocus(k)) return k->handle;
    }
    return next;
}

// The focused push button; else the OK button; else the first default push button.
HWND defaultButton(HWND dialog) {
    HWND focus = GetFocus();
    Window* f = findWindow(focus);
    if (f && f->parent == dialog && isPushButton(f)) return focus;
    HWND ok = GetDlgItem(dialog, IDOK);
    if (isPushButton(findWindow(ok))) return ok;
    Window* w = findWindow(dialog);
    for (HWND c : w->children) {
        Window* k = findWindow(c);
        if (k && k->kind == ControlKind::DefPushButton) return c;
    }
    return 0;
}

bool belongsTo(HWND hwnd, HWND dialog) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (h == dialog) return true;
        if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return false;
}

void click(HWND dialog, HWND control) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELPARAM(control, BN_CLICKED));
}

// The upper-case character after the first single '&' of a control's text.
char mnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        char c = text[i + 1];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return 0;
}

// The control whose mnemonic is `key`, looking onwards from the focus so that
// repeated presses go round controls sharing a letter: a push button is
// pressed, a radio button or check box takes the focus and is clicked, a
// label hands the focus to the control after it.
bool activateMnemonic(HWND dialog, WPARAM key) {
    HWND hit = nextControl(dialog, GetFocus(), false, [key](const Window* w) {
        return w && w->visible && !(w->style & WS_DISABLED) && mnemonicOf(w->text) == static_cast<char>(key);
    });
    Window* w = findWindow(hit);
    if (!w) return false;
    switch (w->kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        click(dialog, hit);
        break;
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
        SetFocus(hit);
        click(dialog, hit);
        break;
    case ControlKind::Static:
    case ControlKind::GroupBox:
        if (HWND next = nextControl(dialog, hit, false, canTakeFocus)) SetFocus(next);
        break;
    default:
        SetFocus(hit);
        break;
    }
    return true;
}

// Arrow keys move among the controls of the focused control's group (from a
// WS_GROUP control to the next); a radio button reached so is clicked, so
// that its procedure can check it.
void moveInGroup(HWND dialog, HWND focus, bool backwards) {
    Window* d = findWindow(dialog);
    const std::vector<HWND>& kids = d->children;
    int at = indexOf(kids, focus);
    if (at < 0) return;
    auto [first, end] = groupAround(kids, at);
    const int n = end - first;
    for (int step = 1; step < n; ++step) {
        int i = first + ((at - first + (backwards ? -step : step)) % n + n) % n;
        HWND next = kids[static_cast<size_t>(i)];
        Window* k = findWindow(next);
        if (!canTakeFocus(k)) continue;
        SetFocus(next);
        if (k->kind == ControlKind::RadioButton) click(dialog, next);
        return;
    }
}

// Pieces of `area` that `hole` leaves uncovered.
void subtract(const RECT& area, const RECT& hole, std::vector<RECT>* out) {
    RECT common;
    if (!IntersectRect(&common, &area, &hole)) {
        out->push_back(area);
        return;
    }
    if (area.top < common.top) out->push_back({area.left, area.top, area.right, common.top});
    if (common.bottom < area.bottom) out->push_back({area.left, common.bottom, area.right, area.bottom});
    if (area.left < common.left) out->push_back({area.left, common.top, common.left, common.bottom});
    if (common.right < area.right) out->push_back({common.right, common.top, area.right, common.bottom});
}

// A dialog's background is erased around its controls, so that what the
// program drew onto a control from outside its painting (a colour swatch)
// survives the dialog's own painting. Group boxes are see-through.
void eraseDialog(HWND dialog, HDC dc) {
    RECT box;
    GetClipBox(dc, &box);
    std::vector<RECT> parts{box}, rest;
    for (HWND c : findWindow(dialog)->children) {
        Window* k = findWindow(c);
        if (!k || !k->visible || k->kind == ControlKind::GroupBox) continue;
        rest.clear();
        for (const RECT& p : parts) subtract(p, k->rect, &rest);
        parts.swap(rest);
    }
    eraseBackgroundParts(dialog, dc, parts);
}

}  // namespace

bool isDialogMessage(HWND dialog, const MSG* msg) {
    if ((msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !belongsTo(msg->hwnd, dialog)) return false;
    const WPARAM key = msg->wParam;
    if (msg->message == WM_SYSKEYDOWN) return activateMnemonic(dialog, key);
    HWND focus = GetFocus();
    Window* f = findWindow(focus);
    if (!f || f->parent != dialog) focus = 0;
    const bool inEdit = focus && f->kind == ControlKind::Edit;
    switch (key) {
    case VK_TAB:
        if (HWND next = nextTabStop(dialog, focus, GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
        return true;
    case VK_ESCAPE:
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
        return true;
    case VK_RETURN: {
        HWND button = defaultButton(dialog);
        int id = button ? GetDlgCtrlID(button) : IDOK;
        if (button && !IsWindowEnabled(button)) return true;
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // An edit box moves its caret itself, and so does a control that asks for the arrows.
        if (inEdit || (focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS))) return false;
        if (focus) moveInGroup(dialog, focus, key == VK_LEFT || key == VK_UP);
        return true;
    }
    // Plain letters and digits are mnemonics unless an edit box takes them as
    // text; with Control held they are no letters.
    bool character = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if (character && !inEdit && GetKeyState(VK_CONTROL) >= 0) return activateMnemonic(dialog, key);
    return false;
}

LRESULT dialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (w && w->dlgProc) {
        BOOL handled = w->dlgProc(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG) return handled;
        if (handled) return handled;
    }
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_ERASEBKGND:
        eraseDialog(hwnd, static_cast<HDC>(wParam));
        return 1;
    case WM_CLOSE:
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace plat

using namespace plat;

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = findDialog(templateName);
    if (!t) {
        debugFailure("no dialog template", IS_INTRESOURCE(templateName) ? "(number)" : templateName);
        return -1;
    }
    DialogTemplate copy = *t;  // the registry may change while the dialog runs
    DWORD style = copy.style & ~WS_VISIBLE & ~WS_CHILD;
    RECT border = nonClientFor(style, false, false);
    POINT origin{0, 0};
    if (owner) ClientToScreen(owner, &origin);
    int x = origin.x + dialogUnitsToPixelsX(copy.x);
    int y = origin.y + dialogUnitsToPixelsY(copy.y);
    int width = dialogUnitsToPixelsX(copy.cx) + border.left + border.right;
    int height = dialogUnitsToPixelsY(copy.cy) + border.top + border.bottom;
    HWND ownerTop = owner ? topLevelOf(owner) : 0;
    HWND dialog = CreateWindow("#32770", copy.caption.c_str(), style, x, y, width, height, ownerTop, 0, instance,
                               nullptr);
    if (!dialog) return -1;
    findWindow(dialog)->dlgProc = proc;
    for (const ControlTemplate& c : copy.controls) {
        CreateWindow(c.className.c_str(), c.text.c_str(), c.style | WS_CHILD | WS_VISIBLE,
                     dialogUnitsToPixelsX(c.x), dialogUnitsToPixelsY(c.y), dialogUnitsToPixelsX(c.cx),
                     dialogUnitsToPixelsY(c.cy), dialog, static_cast<HMENU>(c.id), instance, nullptr);
    }
    bool ownerEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerEnabled) EnableWindow(ownerTop, FALSE);
    HWND previousFocus = GetFocus();
    ShowWindow(dialog, SW_SHOW);
    if (SendMessage(dialog, WM_INITDIALOG, firstTabStop(dialog), param) && IsWindow(dialog)) {
        HWND first = firstTabStop(dialog);
        SetFocus(first ? first : dialog);
    }
    if (IsWindow(dialog) && !findWindow(dialog)->dialogEnded) backend().modalLoopStarted(dialog);

    while (IsWindow(dialog) && !findWindow(dialog)->dialogEnded) {
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!isDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        } else {
            waitForInput();
        }
    }
    int result = IsWindow(dialog) ? findWindow(dialog)->dialogResult : -1;
    if (ownerEnabled) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
    else if (ownerTop && IsWindow(ownerTop)) SetFocus(ownerTop);
    return result;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) { return msg && IsWindow(dialog) && isDialogMessage(dialog, msg); }

void EndDialog(HWND dialog, int result) {
    Window* w = findWindow(dialog);
    if (!w || !w->isDialog) return;
    w->dialogEnded = true;
    w->dialogResult = result;
    ShowWindow(dialog, SW_HIDE);
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SetWindowText(item, text);
    return TRUE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessage(item, BM_SETCHECK, static_cast<WPARAM>(check), 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int checked) {
    for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == checked ? 1 : 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}
