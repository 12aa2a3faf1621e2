// Brushes, pens, fonts and bitmaps: one handle table, the stock objects,
// creation, selection and deletion.
#include <algorithm>
#include <cstring>

#include "platform/core/gdi_internal.h"

namespace plat::gdi {

ObjectTable::ObjectTable() {
    auto add = [this](int index, GdiObject o) {
        o.stock = true;
        stock[static_cast<size_t>(index)] = table.add(std::make_unique<GdiObject>(std::move(o)));
    };
    auto solid = [](COLORREF c) { return GdiObject{BrushData{BrushData::Style::Solid, c, false, {}}}; };
    add(WHITE_BRUSH, solid(RGB(255, 255, 255)));
    add(LTGRAY_BRUSH, solid(RGB(192, 192, 192)));
    add(GRAY_BRUSH, solid(RGB(128, 128, 128)));
    add(DKGRAY_BRUSH, solid(RGB(64, 64, 64)));
    add(BLACK_BRUSH, solid(RGB(0, 0, 0)));
    add(NULL_BRUSH, GdiObject{BrushData{BrushData::Style::Null, 0, false, {}}});
    add(WHITE_PEN, GdiObject{PenData{false, 1, RGB(255, 255, 255)}});
    add(BLACK_PEN, GdiObject{PenData{false, 1, RGB(0, 0, 0)}});
    add(NULL_PEN, GdiObject{PenData{true, 1, 0}});
    add(SYSTEM_FONT, GdiObject{FontData{}});
    GdiObject bm{BitmapData{Surface(1, 1, true, kBlack), 0}};
    bm.stock = true;
    defaultBitmap = table.add(std::make_unique<GdiObject>(std::move(bm)));
}

GdiState::GdiState() {
    contexts.reserveAll();
    // Room for a few lines' worth of text at once, so a growing counter never reallocates.
    textMask.reserve(64 * 1024);
}

GdiState& gdiState() {
    static GdiState state;
    return state;
}

void resetGdi() { gdiState() = GdiState{}; }

namespace {

ObjectTable& objects() { return gdiState().objects; }
void destroy(HGDIOBJ h) { objects().table.remove(h); }

HBITMAP newBitmap(int width, int height, bool mono) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (int64_t{1} << 26)) return 0;
    return addObject(GdiObject{BitmapData{Surface(width, height, mono, kBlack), 0}});
}

}  // namespace

GdiObject* object(HGDIOBJ h) { return objects().table.get(h); }

HGDIOBJ addObject(GdiObject obj) { return objects().table.add(std::make_unique<GdiObject>(std::move(obj))); }

void retain(HGDIOBJ h) {
    if (GdiObject* o = object(h)) ++o->selections;
}

void release(HGDIOBJ h) {
    GdiObject* o = object(h);
    if (!o) return;
    if (o->selections > 0) --o->selections;
    if (o->selections == 0 && o->deletePending) destroy(h);
}

HBITMAP defaultBitmap() { return objects().defaultBitmap; }

}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index > SYSTEM_FONT) return 0;
    return objects().stock[static_cast<size_t>(index)];
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return addObject(GdiObject{BrushData{BrushData::Style::Solid, colour, false, {}}});
}

// The brush keeps its own copy of the bitmap's top-left 8 x 8 pixels (tiled
// when the bitmap is smaller), so the bitmap may be deleted right after.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    const BitmapData* bm = objectAs<BitmapData>(bitmap);
    if (!bm || bm->surface.width <= 0 || bm->surface.height <= 0) return 0;
    BrushData b{BrushData::Style::Pattern, 0, bm->surface.mono, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b.pattern[static_cast<size_t>(y * 8 + x)] = bm->surface.row(y % bm->surface.height)[x % bm->surface.width];
    return addObject(GdiObject{b});
}

// Only solid and null pens exist; a width of 0 draws one pixel wide.
HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_NULL) return 0;
    return addObject(GdiObject{PenData{style == PS_NULL, std::max(width, 1), colour}});
}

// A bitmap that can be selected into only one memory DC at a time.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return 0;
    const bool mono = bitsPerPixel == 1;
    HBITMAP h = newBitmap(width, height, mono);
    if (!h || !bits) return h;
    plat::Surface& s = objectAs<BitmapData>(h)->surface;
    const auto* src = static_cast<const uint8_t*>(bits);
    if (mono) {
        // Rows are padded to 16 bits, most significant bit leftmost, 1 = white.
        const size_t stride = static_cast<size_t>((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                s.row(y)[x] = (src[static_cast<size_t>(y) * stride + static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1
                                  ? kWhite
                                  : kBlack;
    } else {
        // 32-bit rows in the surfaces' own pixel layout.
        for (int y = 0; y < height; ++y) {
            std::memcpy(s.row(y), src + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                        static_cast<size_t>(width) * 4);
            for (int x = 0; x < width; ++x) s.row(y)[x] = rgb24(s.row(y)[x]);
        }
    }
    return h;
}

// As on the classic platform, a memory DC makes bitmaps in the format of the
// bitmap it holds (a fresh one: monochrome); any other DC makes colour ones.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    bool mono = false;
    if (hdc) {
        const DeviceContext* d = dc(hdc);
        if (!d) return 0;
        if (d->kind == DcKind::Memory) {
            const plat::Surface* s = surfaceOf(*d);
            mono = s && s->mono;
        }
    }
    return newBitmap(width, height, mono);
}

// Nothing is ever discarded here.
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }

// Stock objects ignore deletion. An object still selected somewhere is
// marked and freed when the last DC lets it go; until then it cannot be
// selected again.
BOOL DeleteObject(HGDIOBJ h) {
    GdiObject* o = object(h);
    if (!o || o->deletePending) return FALSE;
    if (o->stock) return TRUE;
    if (o->selections > 0) {
        o->deletePending = true;
        return TRUE;
    }
    objects().table.remove(h);
    return TRUE;
}

// Only bitmaps can be described (BITMAP); other objects give 0.
int GetObject(HGDIOBJ h, int size, void* out) {
    const BitmapData* bm = objectAs<BitmapData>(h);
    if (!bm) return 0;
    if (!out) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    const plat::Surface& s = bm->surface;
    BITMAP info{s.width, s.height, s.mono ? (s.width + 15) / 16 * 2 : s.width * 4, 1,
                static_cast<BYTE>(s.mono ? 1 : 32)};
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof(BITMAP));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* d = dc(hdc);
    GdiObject* o = object(h);
    if (!d || !o || o->deletePending) return 0;
    HGDIOBJ* slot = nullptr;
    if (std::holds_alternative<BrushData>(o->data)) slot = &d->brush;
    else if (std::holds_alternative<PenData>(o->data)) slot = &d->pen;
    else if (std::holds_alternative<FontData>(o->data)) slot = &d->font;
    else {
        auto& bm = std::get<BitmapData>(o->data);
        if (d->kind != DcKind::Memory) return 0;
        if (!o->stock && bm.selectedIn && bm.selectedIn != hdc) return 0;
        if (BitmapData* old = objectAs<BitmapData>(d->bitmap)) old->selectedIn = 0;
        if (!o->stock) bm.selectedIn = hdc;
        slot = &d->bitmap;
    }
    HGDIOBJ previous = *slot;
    retain(h);
    *slot = h;
    release(previous);
    return previous;
}
