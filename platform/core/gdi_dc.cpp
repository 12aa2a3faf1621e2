// Device contexts: window, memory and information contexts, their state,
// origins and clipping, and direct row access.
#include <cctype>
#include <cstring>

#include "platform/core/display.h"
#include "platform/core/gdi_internal.h"

namespace plat::gdi {

namespace {

// Live DCs and the one recycled DeviceContext are both kept in the shared GDI state.
HandleTable<DeviceContext>& contexts() { return gdiState().contexts; }
std::unique_ptr<DeviceContext>& spareContext() { return gdiState().spareContext; }

// Reuses the spare context, reset to defaults, before allocating a new one. Each DC starts with
// the stock white brush, black pen and system font, and a memory DC also gets the default bitmap;
// every one of those handles is retained here and released again in destroyContext.
HDC newContext(DcKind kind) {
    std::unique_ptr<DeviceContext> d = std::move(spareContext());
    if (d)
        *d = DeviceContext{};
    else
        d = std::make_unique<DeviceContext>();
    d->kind = kind;
    d->brush = GetStockObject(WHITE_BRUSH);
    d->pen = GetStockObject(BLACK_PEN);
    d->font = GetStockObject(SYSTEM_FONT);
    if (kind == DcKind::Memory) d->bitmap = defaultBitmap();
    for (HGDIOBJ h : {d->brush, d->pen, d->font, d->bitmap}) retain(h);
    return contexts().add(std::move(d));
}

// The handle must name a live DC; both callers check this first.
void destroyContext(HDC h) {
    DeviceContext* d = dc(h);
    // Clears the bitmap's selectedIn mark only when it still names this DC, so the bitmap no
    // longer refers to a deleted handle.
    if (BitmapData* bm = objectAs<BitmapData>(d->bitmap)) {
        if (bm->selectedIn == h) bm->selectedIn = 0;
    }
    for (HGDIOBJ o : {d->brush, d->pen, d->font, d->bitmap}) release(o);
    // The removed context becomes the spare, and any earlier spare is destroyed by the assignment.
    spareContext() = contexts().take(h);
}

}  // namespace

DeviceContext* dc(HDC h) { return contexts().get(h); }

// An information context has no surface, so target() fails on it and it can only be queried. A
// window DC's surface is null after forgetSurface.
Surface* surfaceOf(const DeviceContext& d) {
    switch (d.kind) {
    case DcKind::Window: return d.windowSurface;
    case DcKind::Memory: {
        BitmapData* bm = objectAs<BitmapData>(d.bitmap);
        return bm ? &bm->surface : nullptr;
    }
    case DcKind::Info: return nullptr;
    }
    return nullptr;
}

// Device position = logical position + (dx, dy). For example, origin (10, 20) with window origin
// (5, 5) gives dx 5 and dy 15, so logical (0, 0) lands on device (5, 15). Only window DCs carry a
// clip; memory DCs clip to the whole bitmap.
bool target(HDC h, Target* t) {
    DeviceContext* d = dc(h);
    if (!d) return false;
    Surface* s = surfaceOf(*d);
    if (!s) return false;
    const RECT bounds{0, 0, s->width, s->height};
    t->dc = d;
    t->surface = s;
    t->clip = d->kind == DcKind::Window ? intersect(d->clip, bounds) : bounds;
    t->dx = d->origin.x - d->windowOrg.x;
    t->dy = d->origin.y - d->windowOrg.y;
    return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace plat {

// A window without a surface still gets a DC: it measures but draws nothing.
HDC createWindowDC(Surface* surface, POINT origin, RECT clip) {
    HDC h = newContext(DcKind::Window);
    if (DeviceContext* d = dc(h)) {
        d->windowSurface = surface;
        d->origin = origin;
        d->clip = clip;
    }
    return h;
}

void releaseWindowDC(HDC h) {
    DeviceContext* d = dc(h);
    if (d && d->kind == DcKind::Window) destroyContext(h);
}

// Window DCs that still point at the surface lose it, so later calls on them find no surface and
// draw nothing.
void forgetSurface(Surface* surface) {
    contexts().forEach([surface](DeviceContext& d) {
        if (d.windowSurface == surface) d.windowSurface = nullptr;
    });
}

Surface* dcSurface(HDC h) {
    DeviceContext* d = dc(h);
    return d ? surfaceOf(*d) : nullptr;
}

// `y` and the returned span are logical. With clip [0, 100) and dx 5, x0 is -5 and x1 is 95. The
// row is marked dirty here because the caller writes the pixels directly.
bool lockRow(HDC h, int y, RowSpan* span) {
    Target t;
    if (!span || !target(h, &t)) return false;
    const int dy = y + t.dy;
    if (dy < t.clip.top || dy >= t.clip.bottom || empty(t.clip)) return false;
    // The pointer for logical x = 0 may lie outside the row; only [x0, x1) is touched.
    span->pixels = t.surface->row(dy) + t.dx;
    span->x0 = t.clip.left - t.dx;
    span->x1 = t.clip.right - t.dx;
    t.surface->markDirty(t.clip.left, dy, t.clip.right, dy + 1);
    return true;
}

}  // namespace plat

// A screen DC of 0 or any other DC: memory DCs are always screen-compatible.
HDC CreateCompatibleDC(HDC hdc) {
    // A nonzero handle must name a live DC, but 0 is accepted.
    if (hdc && !dc(hdc)) return 0;
    return newContext(DcKind::Memory);
}

HDC CreateIC(const char* driver, const char*, const char*, const void*) {
    if (!driver) return 0;
    const char* display = "DISPLAY";
    // Case-insensitive match that includes the terminator, so a shorter or longer driver name
    // fails.
    for (size_t i = 0;; ++i) {
        if (std::toupper(static_cast<unsigned char>(driver[i])) != display[i]) return 0;
        if (!display[i]) break;
    }
    return newContext(DcKind::Info);
}

// Window DCs go back through the window manager, not here. Objects still
// selected are let go.
BOOL DeleteDC(HDC h) {
    DeviceContext* d = dc(h);
    // Window DCs must go through releaseWindowDC.
    if (!d || d->kind == DcKind::Window) return FALSE;
    destroyContext(h);
    return TRUE;
}

COLORREF SetBkColor(HDC h, COLORREF colour) {
    DeviceContext* d = dc(h);
    if (!d) return CLR_INVALID;
    COLORREF old = d->bkColour;
    d->bkColour = colour;
    return old;
}

COLORREF GetBkColor(HDC h) {
    DeviceContext* d = dc(h);
    return d ? d->bkColour : CLR_INVALID;
}

COLORREF SetTextColor(HDC h, COLORREF colour) {
    DeviceContext* d = dc(h);
    if (!d) return CLR_INVALID;
    COLORREF old = d->textColour;
    d->textColour = colour;
    return old;
}

COLORREF GetTextColor(HDC h) {
    DeviceContext* d = dc(h);
    return d ? d->textColour : CLR_INVALID;
}

int SetBkMode(HDC h, int mode) {
    DeviceContext* d = dc(h);
    if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = d->bkMode;
    d->bkMode = mode;
    return old;
}

DWORD SetWindowOrg(HDC h, int x, int y) {
    DeviceContext* d = dc(h);
    if (!d) return 0;
    // Packs x into the low word and y into the high word, each cut to 16 bits, so x = -1 becomes
    // 0xFFFF.
    DWORD old = static_cast<DWORD>(MAKELONG(static_cast<WORD>(d->windowOrg.x), static_cast<WORD>(d->windowOrg.y)));
    d->windowOrg = POINT{x, y};
    return old;
}

DWORD GetWindowOrg(HDC h) {
    DeviceContext* d = dc(h);
    if (!d) return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(d->windowOrg.x), static_cast<WORD>(d->windowOrg.y)));
}

BOOL RectVisible(HDC h, const RECT* rect) {
    Target t;
    if (!rect || !target(h, &t)) return FALSE;
    return !empty(intersect(t.toDevice(*rect), t.clip));
}

int GetClipBox(HDC h, RECT* rect) {
    if (!rect) return 0;
    Target t;
    // A live DC with no drawable area, such as an information context, reports NULLREGION with an
    // empty box. An unknown handle gives 0.
    if (!target(h, &t) || empty(t.clip)) {
        *rect = RECT{0, 0, 0, 0};
        return dc(h) ? NULLREGION : 0;
    }
    *rect = offset(t.clip, -t.dx, -t.dy);
    return SIMPLEREGION;
}

// Every DC reports the display's capabilities, as memory DCs and information
// contexts do on the classic platform. 16 colours lets callers that ask for
// "at least 8" use colour looks.
int GetDeviceCaps(HDC h, int index) {
    // An unknown handle, like any unlisted index, gives 0.
    if (!dc(h)) return 0;
    switch (index) {
    case BITSPIXEL: return plat::displayColours().bitsPixel;
    case PLANES: return plat::displayColours().planes;
    case NUMCOLORS: return plat::displayColours().numColours;
    case HORZRES: return plat::screenSize().cx;
    case VERTRES: return plat::screenSize().cy;
    default: return 0;
    }
}
