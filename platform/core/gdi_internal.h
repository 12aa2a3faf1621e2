// Shared inside the drawing core: object and DC records, the handle tables,
// colour conversion for monochrome targets, and the per-pixel raster operation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat {

// The primary screen in pixels; provided by the system-information part.
SIZE screenSize();

namespace gdi {

// ---- colours ------------------------------------------------------------------
inline uint32_t rgb24(COLORREF c) { return c & 0x00FFFFFFu; }
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kBlack = 0;

// Monochrome targets take colours by brightness: white when the average of
// red, green and blue is at least 128. (Colour-to-mono blits use the source
// DC's background colour instead; see BitBlt.)
inline uint32_t monoFromColour(COLORREF c) {
    unsigned sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    return sum >= 3 * 128 ? kWhite : kBlack;
}
inline uint32_t devicePixel(COLORREF c, bool mono) { return mono ? monoFromColour(c) : rgb24(c); }

// ---- raster operations ------------------------------------------------------------
// The one per-pixel combination used by every blit: bit i of `code` is the
// result for pattern bit (i >> 2) & 1, source bit (i >> 1) & 1, destination bit i & 1.
inline uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0x00FFFFFFu;
}
inline uint8_t ropCode(DWORD rop) { return static_cast<uint8_t>(rop >> 16); }
inline bool ropUsesPattern(uint8_t c) { return ((c >> 4) & 0x0F) != (c & 0x0F); }
inline bool ropUsesSource(uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }

// ---- rectangles -------------------------------------------------------------------
inline bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT intersect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (empty(r)) r = RECT{0, 0, 0, 0};
    return r;
}
inline RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// ---- handle tables ----------------------------------------------------------------
// Handles of one kind live in [first, last]. New handles are taken after the
// one handed out last, so a freed value comes back only after the table has
// gone round once: stale handles stay invalid for as long as possible.
template <class T>
class HandleTable {
public:
    HandleTable(HANDLE first, HANDLE last) : first_(first), last_(last) {}

    HANDLE add(std::unique_ptr<T> item) {
        const size_t capacity = static_cast<size_t>(last_ - first_) + 1;
        if (slots_.size() < capacity && next_ >= slots_.size()) {
            slots_.push_back(std::move(item));
            next_ = slots_.size();
            return static_cast<HANDLE>(first_ + slots_.size() - 1);
        }
        for (size_t n = 0; n < slots_.size(); ++n) {
            size_t i = (next_ + n) % slots_.size();
            if (!slots_[i]) {
                slots_[i] = std::move(item);
                next_ = i + 1;
                return static_cast<HANDLE>(first_ + i);
            }
        }
        if (slots_.size() < capacity) {
            slots_.push_back(std::move(item));
            next_ = slots_.size();
            return static_cast<HANDLE>(first_ + slots_.size() - 1);
        }
        return 0;
    }
    T* get(HANDLE h) const {
        if (h < first_ || h > last_) return nullptr;
        size_t i = static_cast<size_t>(h - first_);
        return i < slots_.size() ? slots_[i].get() : nullptr;
    }
    void remove(HANDLE h) {
        if (get(h)) slots_[static_cast<size_t>(h - first_)].reset();
    }
    // Removes the item and hands it back, for reuse.
    std::unique_ptr<T> take(HANDLE h) {
        if (!get(h)) return nullptr;
        return std::move(slots_[static_cast<size_t>(h - first_)]);
    }
    // Makes room for every handle at once, so that adding never allocates.
    void reserveAll() { slots_.reserve(static_cast<size_t>(last_ - first_) + 1); }
    template <class F>
    void forEach(F f) {
        for (auto& s : slots_)
            if (s) f(*s);
    }

private:
    HANDLE first_, last_;
    std::vector<std::unique_ptr<T>> slots_;
    size_t next_ = 0;
};

// DC handles get their own range above the objects', so that a DC passed
// where an object is expected (or the reverse) is refused, not misread.
constexpr HANDLE kFirstDcHandle = 0xF000;
constexpr HANDLE kLastObjectHandle = kFirstDcHandle - 1;

// ---- objects ------------------------------------------------------------------------
struct BrushData {
    enum class Style { Solid, Pattern, Null } style = Style::Solid;
    COLORREF colour = 0;
    bool monoPattern = false;           // pattern bits: black = text colour, white = bk colour
    std::array<uint32_t, 64> pattern{};  // 8 x 8, row-major, as taken from the bitmap
};
struct PenData {
    bool null = false;
    int width = 1;
    COLORREF colour = 0;
};
struct BitmapData {
    Surface surface;
    HDC selectedIn = 0;  // the memory DC holding it (never set for the shared default bitmap)
};
struct FontData {};

struct GdiObject {
    std::variant<BrushData, PenData, BitmapData, FontData> data;
    bool stock = false;
    bool deletePending = false;  // deleted while selected: freed when the last DC lets go
    int selections = 0;
};

GdiObject* object(HGDIOBJ h);
template <class T>
T* objectAs(HGDIOBJ h) {
    GdiObject* o = object(h);
    return o ? std::get_if<T>(&o->data) : nullptr;
}
HGDIOBJ addObject(GdiObject obj);
void retain(HGDIOBJ h);
void release(HGDIOBJ h);  // frees an object whose deletion was deferred
HBITMAP defaultBitmap();  // the 1 x 1 monochrome bitmap of a new memory DC

// ---- device contexts -----------------------------------------------------------------
enum class DcKind { Window, Memory, Info };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    Surface* windowSurface = nullptr;  // window DCs only; null once the surface is gone
    POINT origin{0, 0};                // device position of client (0, 0)
    POINT windowOrg{0, 0};
    RECT clip{0, 0, 0, 0};             // device coordinates (window DCs)
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

DeviceContext* dc(HDC h);

// ---- the drawing state ------------------------------------------------------------------
struct ObjectTable {
    HandleTable<GdiObject> table{firstGdiHandle, kLastObjectHandle};
    std::array<HGDIOBJ, SYSTEM_FONT + 1> stock{};
    HBITMAP defaultBitmap = 0;
    ObjectTable();  // with the stock objects
};

struct GdiState {
    ObjectTable objects;
    // The run loop takes a window DC for every row it draws; neither the
    // table nor the contexts may cost an allocation each time.
    HandleTable<DeviceContext> contexts{kFirstDcHandle, 0xFFFF};
    std::unique_ptr<DeviceContext> spareContext;
    std::vector<uint8_t> textMask;  // kept between text calls
    GdiState();
};
GdiState& gdiState();
void resetGdi();
Surface* surfaceOf(const DeviceContext& d);
// The pixels of a packed DIB `size` bytes long, row by row from the top;
// false when it is not one or its rows would reach past its end.
bool packedDibPixels(const void* packed, size_t size, int* width, int* height, std::vector<COLORREF>* pixels);

// Where a drawing call lands: device = logical + (dx, dy); `clip` is the DC's
// clip within the surface. Only valid until the next object or DC change.
struct Target {
    DeviceContext* dc = nullptr;
    Surface* surface = nullptr;
    RECT clip{0, 0, 0, 0};
    int dx = 0, dy = 0;
    bool mono() const { return surface->mono; }
    RECT toDevice(const RECT& r) const { return offset(r, dx, dy); }
};
// False for unknown DCs, information contexts and DCs whose surface is gone.
bool target(HDC h, Target* t);

// ---- painting -------------------------------------------------------------------------
// A brush made ready for one target: the pixel values it lays down, aligned
// to the DC's device origin.
struct Paint {
    std::array<uint32_t, 64> pixels{};
    int alignX = 0, alignY = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(((y - alignY) & 7) * 8 + ((x - alignX) & 7))]; }
};
// False for the null brush or an unknown handle. `brush` may also be a system
// colour index + 1, as class backgrounds are.
bool realizeBrush(const Target& t, HBRUSH brush, Paint* out);
Paint solidPaint(const Target& t, COLORREF colour);

// Combines pattern, source and destination over the device rectangle `r`
// (clipped here to the target). `src` holds the source pixels already in the
// target's format, row-major over the unclipped `r`; it and `pat` may be
// null when the operation does not use them.
void applyRop(const Target& t, const RECT& r, uint8_t code, const Paint* pat, const uint32_t* src);
inline void fill(const Target& t, const RECT& r, const Paint& p) { applyRop(t, r, 0xF0, &p, nullptr); }

// Draws text with its cell's top-left at logical (x, y), clipped to the
// device rectangle `clip`: in OPAQUE mode the cell is filled with the
// background colour first, then the ink is set in the text colour.
void drawText(const Target& t, int x, int y, const char* text, int length, const RECT& clip);

}  // namespace gdi
}  // namespace plat
