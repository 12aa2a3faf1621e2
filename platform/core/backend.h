// The seam between the platform core and a toolkit. The core holds every
// window's state and pixels; a backend shows them and feeds input back in
// through the entry points in input.h. The default backend shows nothing and
// never waits, which is what unit tests of the core want.
#pragma once

#include "platform/win16.h"

namespace plat {

class Backend {
public:
    virtual ~Backend() = default;

    // Deliver pending toolkit events without waiting and put changed surfaces on screen.
    virtual void pump() {}
    // Block until at least one toolkit event has arrived (or been delivered).
    virtual void wait() {}

    virtual SIZE screenSize() { return {1024, 768}; }

    virtual void windowCreated(HWND) {}
    virtual void windowDestroyed(HWND) {}
    virtual void windowShown(HWND, bool /*visible*/) {}
    virtual void windowMoved(HWND) {}
    virtual void textChanged(HWND) {}
    virtual void stateChanged(HWND) {}  // enabled, check state, text limit
    virtual void focusChanged(HWND) {}
    virtual void menuChanged(HMENU) {}
    virtual void cursorChanged(HCURSOR) {}

    virtual int messageBox(HWND /*owner*/, const char* /*text*/, const char* /*caption*/, UINT flags) {
        return (flags & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
    virtual void beep(UINT) {}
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

}  // namespace plat
