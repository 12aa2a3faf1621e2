// Default handling of the messages a window procedure passes on.
#include <algorithm>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

using namespace plat;

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    // An unknown handle gets 0, as do all messages not handled here.
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but BeginPaint and EndPaint are still paired for the paint cycle.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        eraseBackground(hwnd, static_cast<HDC>(wParam));
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        // A null lParam sets empty text. Only controls are invalidated, after the backend is told.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        backend().textChanged(hwnd);
        if (w->kind != ControlKind::None) InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        int size = wParam;
        if (!out || size <= 0) return 0;
        // At most size − 1 bytes are copied, plus a zero. With text "Cancel" and size 4, the
        // result is "Can" and the return is 3.
        int n = std::min(static_cast<int>(w->text.size()), size - 1);
        std::memcpy(out, w->text.data(), static_cast<size_t>(n));
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETCURSOR:
        // A child first lets its parent choose.
        if ((w->style & WS_CHILD) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (LOWORD(lParam) == HTCLIENT) {
            // Uses the class cursor, or the arrow for a window without a class.
            SetCursor(w->cls ? w->cls->wc.hCursor : LoadCursor(0, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    case WM_SETFONT:
        w->font = wParam;
        // A non-zero LOWORD of lParam asks for an immediate redraw with the new font.
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return w->font;
    default:
        return 0;
    }
}
