// The window manager's own records, shared by its source files and read by
// backends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat {

struct WindowClass {
    std::string name;
    WNDCLASS wc{};
    std::string menuName;
};

enum class ControlKind { None, PushButton, DefPushButton, RadioButton, CheckBox, GroupBox, Static, Icon, Edit };

struct Window {
    HWND handle = 0;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;
    DWORD style = 0;
    int id = 0;
    std::string text;
    HINSTANCE instance = 0;
    // Window rectangle: screen coordinates for top-level windows, parent client
    // coordinates for children.
    RECT rect{};
    RECT border{};  // non-client widths on each side
    std::vector<uint8_t> extra;
    std::unique_ptr<Surface> surface;  // top-level windows only
    RECT update{};
    bool hasUpdate = false;
    bool erase = false;
    HMENU menu = 0;
    bool visible = false;
    bool destroying = false;
    HFONT font = 0;
    // Controls
    ControlKind kind = ControlKind::None;
    int check = 0;
    int textLimit = 0;
    HICON icon = 0;
    // Dialogs
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    bool dialogEnded = false;
    int dialogResult = 0;
    void* backendData = nullptr;

    int clientWidth() const { return rect.right - rect.left - border.left - border.right; }
    int clientHeight() const { return rect.bottom - rect.top - border.top - border.bottom; }
};

Window* findWindow(HWND hwnd);
HWND topLevelOf(HWND hwnd);
// Where the window's client (0, 0) lies in its top-level surface, and the part
// of the surface the window may draw on.
POINT clientOriginInSurface(HWND hwnd);
RECT clientClipInSurface(HWND hwnd);
std::vector<HWND> topLevelWindows();
// Top-level client resized by the user or the toolkit: resize, repaint, WM_SIZE.
void clientResized(HWND hwnd, int width, int height);

const WindowClass* findClass(const char* name);
RECT nonClientFor(DWORD style, bool child, bool hasMenu);
// Handles a dialog's keyboard interface (Escape, Enter); true when it took the message.
bool isDialogMessage(HWND dialog, const MSG* msg);
LRESULT dialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void registerBuiltinClasses();
void afterResize(HWND hwnd, int oldWidth, int oldHeight);
// A window is going away: drop its focus, capture and queued messages.
void forgetWindow(HWND hwnd);
void DestroyMenuInternal(HMENU menu);
// Fills the invalid area of a window with its class background.
void eraseBackground(HWND hwnd, HDC dc);
// Destroys every window and empties the queue; for tests.
void resetWindowManager();
void resetQueue();

}  // namespace plat
