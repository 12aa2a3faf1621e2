// The seam between the platform core and a toolkit. The core holds every
// window's state and pixels; a backend shows them, reads them only through
// the views below, and feeds input back in through the entry points in
// input.h. The default backend shows nothing, never waits and answers every
// question with its default button, which is what unit tests of the core want.
#pragma once

#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat {

enum class WindowKind {
    TopLevel,  // an overlapped or pop-up window the core draws itself
    Dialog,
    Child,     // a child of a class of the program's own, drawn on the surface
    PushButton,
    DefPushButton,
    RadioButton,
    CheckBox,
    GroupBox,
    Static,
    Icon,
    Edit,
    ComboBox,
    ScrollBar,  // SBS_VERT in the style: upright
};

// What a backend may know of a window, copied out of the core.
struct WindowView {
    HWND handle = 0;
    WindowKind kind = WindowKind::TopLevel;
    DWORD style = 0;
    HWND parent = 0;       // children
    HWND owner = 0;        // top-level windows
    std::string text;
    bool visible = false;
    bool enabled = true;
    int check = 0;         // buttons
    bool pushed = false;   // buttons: shown pressed
    int textLimit = 0;     // edit boxes; 0 means none
    std::vector<std::string> items;  // combo boxes: the list, and the chosen one or -1
    int selection = -1;
    int scrollMin = 0, scrollMax = 0, scrollPos = 0;  // scroll bars
    HICON icon = 0;        // the class icon
    HMENU menu = 0;
    RECT rect{};           // screen rectangle of a top-level window; for a child, its window rectangle in the top-level surface
    SIZE client{};
};
bool viewWindow(HWND hwnd, WindowView* out);
// A window's children, in the order they were made.
std::vector<HWND> childWindows(HWND hwnd);
// The pixels of a top-level window's client area, and the part changed since
// the backend last took it (which is then cleared).
const Surface* windowSurface(HWND topLevel);
RECT takeDirtyRect(HWND topLevel);

// Named cursors; LoadCursor hands them out as HCURSOR values.
enum class StandardCursor : HCURSOR { None = 0, Arrow = 1, Wait = 2, Cross = 3 };

// The common open and save dialogs, as the program asks for them.
struct FileDialogRequest {
    HWND owner = 0;
    bool save = false;
    // (description, patterns separated by ';'), e.g. ("Rule files (*.RUL)", "*.RUL").
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;           // 1-based
    std::string defaultExtension;  // added to a name typed without one
    bool mustExist = false;        // only an existing file can be chosen
    bool createPrompt = false;     // ask before a new file name is let through
    bool overwritePrompt = false;  // ask before an existing file is chosen
    std::string folder;            // where the dialog opens; empty: the current directory
};

class Backend {
public:
    virtual ~Backend() = default;

    // Deliver pending toolkit events without waiting and put changed surfaces on screen.
    virtual void pump() {}
    // Block until at least one toolkit event has arrived (or been delivered).
    virtual void wait() {}
    // The same, but for `milliseconds` at most.
    virtual void waitFor(DWORD /*milliseconds*/) {}
    // Called from any thread: the wait() or waitFor() in progress returns, or
    // else the next one does.
    virtual void wake() {}
    // The program draws outside its message loop (UpdateWindow): show it now.
    virtual void present(HWND /*topLevel*/) {}

    virtual SIZE screenSize() { return {1024, 768}; }

    virtual void windowCreated(HWND) {}
    virtual void windowDestroyed(HWND) {}
    virtual void windowShown(HWND, bool /*visible*/) {}
    virtual void windowMoved(HWND) {}
    virtual void textChanged(HWND) {}
    virtual void stateChanged(HWND) {}  // enabled, check and pushed state, text limit
    virtual void focusChanged(HWND) {}
    virtual void menuChanged(HMENU) {}
    virtual void cursorChanged(StandardCursor) {}
    // The core hands the activation to this top-level window (the user
    // activated its disabled owner). A disabled one has a modal window of the
    // backend's own over it, a message box or file dialog: that one is meant.
    virtual void activateWindow(HWND) {}

    // A modal dialog is up and initialised; its loop starts next.
    virtual void modalLoopStarted(HWND /*dialog*/) {}
    virtual int messageBox(HWND /*owner*/, const char* /*text*/, const char* /*caption*/, UINT flags) {
        return (flags & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
    // False when cancelled; otherwise the chosen path.
    virtual bool fileDialog(const FileDialogRequest&, std::string* /*path*/) { return false; }
    virtual void beep(UINT) {}
    // Puts a picture on the system's clipboard: `pixels` are 0x00BBGGRR, row by
    // row from the top. False when the clipboard would not take it.
    virtual bool setClipboardImage(int /*width*/, int /*height*/, const std::vector<COLORREF>& /*pixels*/) {
        return true;
    }
    // Show a parsed help topic; the core has already found and read the file.
    virtual bool showHelp(HWND /*owner*/, const char* /*windowName*/, const char* /*title*/,
                          const char* /*html*/) {
        return true;
    }
};

// The primary screen in logical pixels, as the backend reports it.
SIZE screenSize();

void setBackend(Backend* backend);  // null restores the default one
Backend& backend();

// Everything the platform holds (windows, classes, menus, the queue, focus,
// drawing objects, resources, memory blocks, system colours) back to its
// start-up values. The backend and the text rasterizer stay.
void resetPlatform();

// The heaps are limited like the old ones were; 0 means no limit. Counted in
// bytes of live blocks.
void setHeapLimits(size_t globalBytes, size_t localBytes);

}  // namespace plat
