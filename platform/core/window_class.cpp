// Window classes: registration and lookup by name, letter case ignored.
#include <cstdio>
#include <cstdlib>

#include "platform/core/wm_internal.h"

namespace plat {

// In a debug build any misuse stops the program at once with the name printed. In a release build
// nothing happens here, and the caller goes on to return its own failure value.
void debugFailure(const char* what, const char* name) {
#ifndef NDEBUG
    std::fprintf(stderr, "platform: %s \"%s\"\n", what, name ? name : "(null)");
    std::abort();
#else
    (void)what;
    (void)name;
#endif
}

const WindowClass* findClass(const char* name) {
    if (!name) return nullptr;
    registerBuiltinClasses();
    auto& classes = windowManager().classes;
    // The map compares names with NoCase, so "Button" and "BUTTON" find the same entry.
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

}  // namespace plat

using namespace plat;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    auto& classes = windowManager().classes;
    // The duplicate check is case-blind too, so a second registration differing only in letter
    // case also fails.
    if (classes.count(wc->lpszClassName)) {
        debugFailure("window class registered twice:", wc->lpszClassName);
        return 0;
    }
    WindowClass c;
    c.name = wc->lpszClassName;
    c.wc = *wc;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
    // The stored WNDCLASS keeps no pointers to the caller's strings. The names live in the
    // std::string fields, and GetClassInfo hands them back.
    c.wc.lpszClassName = nullptr;
    c.wc.lpszMenuName = nullptr;
    classes.emplace(c.name, std::move(c));
    // For example, registering into an empty map gives 0xC000 + 1 = 0xC001.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    if (!className) return FALSE;
    auto& wm = windowManager();
    auto it = wm.classes.find(className);
    if (it == wm.classes.end()) return FALSE;
    // A class still in use stays, as it did on the old system.
    for (auto& [h, w] : wm.windows)
        if (w->cls == &it->second) return FALSE;
    wm.classes.erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* out) {
    const WindowClass* c = findClass(className);
    if (!c) return FALSE;
    if (out) {
        *out = c->wc;
        out->lpszClassName = c->name.c_str();
        // An integer-resource menu name was never copied, so it comes back as null.
        out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    }
    return TRUE;
}
