// The window manager's own records, shared by its source files. Backends see
// windows only through the views in backend.h.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat {

struct WindowClass {
    std::string name;
    WNDCLASS wc{};
    std::string menuName;
};

enum class ControlKind {
    None,
    PushButton,
    DefPushButton,
    RadioButton,
    CheckBox,
    GroupBox,
    Static,
    Icon,
    Edit,
    ComboBox,
    ScrollBar
};

struct Window {
    HWND handle = 0;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    HWND parent = 0;
    HWND owner = 0;
    HWND lastActivePopup = 0;  // top-level windows: the owned pop-up active last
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
    bool pushed = false;  // buttons: drawn pressed (the Space key is down on it)
    int textLimit = 0;
    HICON icon = 0;
    std::vector<std::string> items;  // combo boxes
    int selection = -1;
    int scrollMin = 0, scrollMax = 100, scrollPos = 0;  // scroll bars
    // Dialogs
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    bool dialogEnded = false;
    int dialogResult = 0;

    int clientWidth() const { return rect.right - rect.left - border.left - border.right; }
    int clientHeight() const { return rect.bottom - rect.top - border.top - border.bottom; }
};

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP
    HMENU popup = 0;
    std::string shortcut;
};

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Classes, windows and menus.
struct WindowManagerState {
    std::map<std::string, WindowClass, NoCase> classes;
    bool builtinsRegistered = false;
    std::map<HWND, std::unique_ptr<Window>> windows;
    HWND nextHandle = 1;
    std::map<HMENU, std::vector<MenuItem>> menus;
    HMENU nextMenu = 1;
};
WindowManagerState& windowManager();

// A queued message and the modifier keys (KeyShift...) held when it was sent.
struct QueuedMessage {
    MSG msg;
    unsigned keys = 0;
};

// The message queue and where input goes.
struct QueueState {
    std::deque<QueuedMessage> queue;
    unsigned keys = 0;  // the modifiers of the key message taken last
    bool quitPending = false;
    int quitCode = 0;
    DWORD tick = 0;
    HWND focus = 0;
    HWND capture = 0;
    HCURSOR cursor = 0;
    int cursorCount = 0;
};
QueueState& queueState();

Window* findWindow(HWND hwnd);
HWND topLevelOf(HWND hwnd);
// Where the window's client (0, 0) lies in its top-level surface, and the part
// of the surface the window may draw on.
POINT clientOriginInSurface(HWND hwnd);
RECT clientClipInSurface(HWND hwnd);
std::vector<HWND> topLevelWindows();
// Every window, parents before their children.
std::vector<HWND> allWindowsInOrder();

const WindowClass* findClass(const char* name);
RECT nonClientFor(DWORD style, bool child, bool hasMenu);
void sendSize(HWND hwnd);
// Handles a dialog's keyboard interface (Tab, arrows, Enter, Escape,
// mnemonics); true when it took the message.
bool isDialogMessage(HWND dialog, const MSG* msg);
LRESULT dialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void registerBuiltinClasses();
void afterResize(HWND hwnd, int oldWidth, int oldHeight);
// A window is going away: drop its focus, capture and queued messages.
void forgetWindow(HWND hwnd);
void forgetFocusAndCapture(HWND hwnd);
// A top-level window became the active one: its owners remember it.
void noteActivated(HWND topLevel);
void destroyMenu(HMENU menu);
// Fills the invalid area of a window with its class background.
void eraseBackground(HWND hwnd, HDC dc);
// Fills these parts of the window's client area with its class background.
void eraseBackgroundParts(HWND hwnd, HDC dc, const std::vector<RECT>& parts);

void postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned keys = 0);
bool messagesWaiting();
void waitForInput();

// Misuse that a debug build reports loudly (and a release build answers with
// the documented failure result).
void debugFailure(const char* what, const char* name);

// Parts of the one platform reset.
void resetWindowManager();
void resetQueue();
void resetResources();
void resetMemory();
void resetSystemInformation();
void resetClipboard();
void resetCommonDialogs();

}  // namespace plat
