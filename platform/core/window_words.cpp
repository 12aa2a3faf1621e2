// Window texts, window words and longs.
#include <cstring>

#include "platform/core/wm_internal.h"

namespace {

using plat::Window;

// Reads, and with `value` also writes, a value at `index` of a window's extra
// bytes; the old value, or 0 when the index lies outside them.
template <typename T>
T extraValue(HWND hwnd, int index, const T* value) {
    Window* w = plat::findWindow(hwnd);
    // The whole value must fit. With 4 extra bytes, a WORD at index 2 fits (2+2=4), but a LONG at
    // index 2 does not and gives 0. With a value given, nothing is written in that case.
    if (!w || index < 0 || static_cast<size_t>(index) + sizeof(T) > w->extra.size()) return 0;
    T old;
    // memcpy reads the value at any byte offset, including odd ones, without needing alignment.
    std::memcpy(&old, w->extra.data() + index, sizeof(T));
    if (value) std::memcpy(w->extra.data() + index, value, sizeof(T));
    return old;
}

}  // namespace

using namespace plat;

// Text goes through messages, so the window procedure decides how it is stored and reported.
void SetWindowText(HWND hwnd, const char* text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

int GetWindowText(HWND hwnd, char* buffer, int size) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    // The id is read from the Window record, not from the extra bytes.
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
    // The style is kept in the Window record. Any other index goes to the extra bytes.
    if (w && index == GWL_STYLE) {
        LONG old = static_cast<LONG>(w->style);
        w->style = static_cast<DWORD>(value);
        return old;
    }
    return extraValue(hwnd, index, &value);
}
