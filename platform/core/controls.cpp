// The built-in control classes: buttons, statics, edit boxes, and the dialog class.
#include <algorithm>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

// The low four style bits select the button type. Auto and manual variants share a kind, and
// BS_PUSHBUTTON or any unlisted type counts as a push button.
ControlKind buttonKind(DWORD style) {
    switch (style & 0x0F) {
    case BS_DEFPUSHBUTTON: return ControlKind::DefPushButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
    case BS_GROUPBOX: return ControlKind::GroupBox;
    default: return ControlKind::PushButton;
    }
}

COLORREF dialogBackground() { return GetSysColor(COLOR_WINDOW); }

void paintGroupBox(HWND hwnd, HDC dc) {
    Window* w = findWindow(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT frame = r;
    // The frame starts half a text line down so its top edge runs through the middle of the
    // caption.
    frame.top += tm.tmHeight / 2;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc, &frame, black);
    if (!w->text.empty()) {
        SetBkColor(dc, dialogBackground());
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // The caption sits 6 pixels in from the sides, padded with a space on each side.
        RECT t{r.left + 6, r.top, r.right - 6, r.top + tm.tmHeight};
        DrawText(dc, (" " + w->text + " ").c_str(), -1, &t, DT_LEFT | DT_SINGLELINE);
    }
}

void paintStatic(HWND hwnd, HDC dc) {
    Window* w = findWindow(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    // An icon static draws only its icon, at the client origin, and never its text.
    if (w->kind == ControlKind::Icon) {
        if (w->icon) DrawIcon(dc, 0, 0, w->icon);
        return;
    }
    if (w->text.empty()) return;
    SetBkColor(dc, dialogBackground());
    SetTextColor(dc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
    // Alignment comes from the low four style bits, defaulting to left. DT_WORDBREAK wraps long
    // labels onto more lines.
    UINT align = (w->style & 0x0F) == SS_CENTER ? DT_CENTER : (w->style & 0x0F) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    DrawText(dc, w->text.c_str(), -1, &r, align | DT_WORDBREAK);
}

void paintEdit(HWND hwnd, HDC dc) {
    Window* w = findWindow(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The border is drawn only with WS_BORDER. The text rectangle then shrinks by 2 pixels across
    // and 1 down so it clears the frame.
    if (w->style & WS_BORDER) FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -2, -1);
    SetBkColor(dc, RGB(255, 255, 255));
    // DT_NOPREFIX shows '&' in edit text literally instead of as a mnemonic underline.
    DrawText(dc, w->text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Pairs BeginPaint and EndPaint around a painter that receives the paint DC.
void paintWith(HWND hwnd, void (*paint)(HWND, HDC)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(hwnd, dc);
    EndPaint(hwnd, &ps);
}

// Only group boxes are painted here. Every other button kind passes WM_PAINT on to DefWindowProc.
LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    switch (message) {
    case WM_CREATE:
        // The kind is fixed from the creation style and recomputed only by BM_SETSTYLE.
        w->kind = buttonKind(w->style);
        return 0;
    case BM_SETCHECK:
        // Setting the same check value again does nothing. A real change notifies the backend and
        // repaints.
        if (w->check != wParam) {
            w->check = wParam;
            backend().stateChanged(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETCHECK:
        return w->check;
    case BM_SETSTATE:
        if (w->pushed != (wParam != 0)) {
            w->pushed = wParam != 0;
            backend().stateChanged(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The state packs the check in bits 0–1, pushed as 4 and focus as 8. A checked, focused
        // button returns 1|8 = 9.
        return (w->check & 3) | (w->pushed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0);
    // Space presses the focused button and its release clicks it.
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && w->kind != ControlKind::GroupBox) SendMessage(hwnd, BM_SETSTATE, 1, 0);
        return 0;
    case WM_KEYUP:
        // Requiring pushed means a key-up without a matching key-down here never clicks.
        if (wParam == VK_SPACE && w->pushed) {
            SendMessage(hwnd, BM_SETSTATE, 0, 0);
            // The parent gets the control id in wParam, with the handle and BN_CLICKED packed into
            // lParam.
            if (w->parent) SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(hwnd, BN_CLICKED));
        }
        return 0;
    case WM_KILLFOCUS:
        // Losing focus mid-press releases the button without a click.
        if (w->pushed) SendMessage(hwnd, BM_SETSTATE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        // A group box shows what lies inside it.
        if (w->kind == ControlKind::GroupBox) return 1;
        break;
    case BM_SETSTYLE:
        // Only the low 16 style bits are replaced, so the high window-style bits survive.
        w->style = (w->style & ~0xFFFFu) | wParam;
        w->kind = buttonKind(w->style);
        backend().stateChanged(hwnd);
        return 0;
    case WM_PAINT:
        if (w->kind == ControlKind::GroupBox) {
            paintWith(hwnd, paintGroupBox);
            return 0;
        }
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    switch (message) {
    case WM_CREATE:
        w->kind = (w->style & 0x0F) == SS_ICON ? ControlKind::Icon : ControlKind::Static;
        // For an icon static the window text is the icon's resource name.
        if (w->kind == ControlKind::Icon) w->icon = LoadIcon(w->instance, w->text.c_str());
        return 0;
    case WM_PAINT:
        paintWith(hwnd, paintStatic);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    switch (message) {
    case WM_CREATE:
        w->kind = ControlKind::Edit;
        return 0;
    case EM_LIMITTEXT:
        // A limit of 0 means 0xFFFF. Text already longer than the new limit is cut at once.
        w->textLimit = wParam ? wParam : 0xFFFF;
        if (static_cast<int>(w->text.size()) > w->textLimit) w->text.resize(static_cast<size_t>(w->textLimit));
        backend().stateChanged(hwnd);
        return 0;
    case WM_SETTEXT: {
        std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Only a positive limit cuts the text. The shortened copy lives until DefWindowProc has
        // stored it.
        if (w->textLimit > 0 && static_cast<int>(text.size()) > w->textLimit) text.resize(static_cast<size_t>(w->textLimit));
        return DefWindowProc(hwnd, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    case WM_PAINT:
        paintWith(hwnd, paintEdit);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void registerBuiltinClasses() {
    bool& done = windowManager().builtinsRegistered;
    // A flag kept in the window manager makes repeated calls register the classes only once.
    if (done) return;
    done = true;
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    struct Builtin {
        const char* name;
        WNDPROC proc;
        UINT style;
        HBRUSH background;
    };
    // Backgrounds use the colour-index-plus-one form. Scroll bars take the button face colour, all
    // others the window colour. DialogBoxParam creates dialogs with the "#32770" class.
    for (const Builtin& b : {Builtin{"BUTTON", buttonProc, CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW + 1},
                             Builtin{"STATIC", staticProc, 0, COLOR_WINDOW + 1},
                             Builtin{"EDIT", editProc, 0, COLOR_WINDOW + 1},
                             Builtin{"COMBOBOX", comboBoxProc, 0, COLOR_WINDOW + 1},
                             Builtin{"SCROLLBAR", scrollBarProc, 0, COLOR_BTNFACE + 1},
                             Builtin{"#32770", dialogWndProc, CS_DBLCLKS, COLOR_WINDOW + 1}}) {
        // Zero-initialising leaves every field not set below at zero.
        WNDCLASS wc{};
        wc.style = b.style;
        wc.lpfnWndProc = b.proc;
        wc.hCursor = arrow;
        wc.hbrBackground = b.background;
        wc.lpszClassName = b.name;
        RegisterClass(&wc);
    }
}

}  // namespace plat
