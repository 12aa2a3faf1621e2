// The clipboard: one picture at a time, handed to the backend, which puts it
// on the system's clipboard.
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {
struct ClipboardState {
    bool open = false;
    HWND owner = 0;
};

ClipboardState& clipboard() {
    static ClipboardState state;
    return state;
}
}  // namespace

void resetClipboard() { clipboard() = ClipboardState{}; }

}  // namespace plat

using namespace plat;

BOOL OpenClipboard(HWND owner) {
    if (clipboard().open) return FALSE;
    clipboard() = {true, owner};
    return TRUE;
}

BOOL EmptyClipboard() { return clipboard().open ? TRUE : FALSE; }

BOOL CloseClipboard() {
    if (!clipboard().open) return FALSE;
    clipboard() = ClipboardState{};
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    bool taken = false;
    if (clipboard().open && format == CF_DIB) {
        const void* packed = GlobalLock(data);
        int width = 0, height = 0;
        std::vector<COLORREF> pixels;
        if (packed && gdi::packedDibPixels(packed, GlobalSize(data), &width, &height, &pixels))
            taken = backend().setClipboardImage(width, height, pixels);
        if (packed) GlobalUnlock(data);
    }
    // The backend keeps its own copy: the block is done with either way.
    GlobalFree(data);
    return taken ? data : 0;
}
