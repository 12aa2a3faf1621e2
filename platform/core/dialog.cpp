// Modal dialogs from templates, run in a nested message loop until EndDialog.
#include <algorithm>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"
#include "platform/resource.h"

namespace plat {

namespace {

HWND firstTabStop(HWND dialog) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    for (HWND c : w->children) {
        Window* k = findWindow(c);
        if (k && (k->style & WS_TABSTOP) && !(k->style & WS_DISABLED) && k->visible) return c;
    }
    return 0;
}

HWND defaultButton(HWND dialog) {
    HWND focus = GetFocus();
    Window* f = findWindow(focus);
    if (f && f->parent == dialog && (f->kind == ControlKind::PushButton || f->kind == ControlKind::DefPushButton))
        return focus;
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

}  // namespace

bool isDialogMessage(HWND dialog, const MSG* msg) {
    if (msg->message != WM_KEYDOWN || !belongsTo(msg->hwnd, dialog)) return false;
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
        return true;
    }
    if (msg->wParam == VK_RETURN) {
        HWND button = defaultButton(dialog);
        int id = button ? GetDlgCtrlID(button) : IDOK;
        if (button && !IsWindowEnabled(button)) return true;
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
        return true;
    }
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
