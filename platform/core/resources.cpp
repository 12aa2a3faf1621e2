// The resource registry: menus, dialog templates, bitmaps and icons by name or number.
#include <cstring>
#include <map>
#include <strings.h>

#include "platform/core/surface.h"
#include "platform/core/wm_internal.h"
#include "platform/resource.h"

namespace plat {

namespace {

// All registered resources live in one function-local static, so resetResources can replace every
// table at once. Name tables are ordered by NoCase. Bitmaps are keyed by number only. Icons are
// reached by name through iconNames, then by handle through icons.
struct ResourceState {
    std::map<std::string, std::vector<MenuTemplateItem>, NoCase> menus;
    std::map<std::string, DialogTemplate, NoCase> dialogs;
    std::map<int, std::vector<uint8_t>> bitmaps;
    std::map<std::string, HICON, NoCase> iconNames;
    std::map<HICON, IconImage> icons;
};

ResourceState& resources() {
    static ResourceState state;
    return state;
}

auto& menuTable() { return resources().menus; }
auto& dialogTable() { return resources().dialogs; }
auto& bitmapTable() { return resources().bitmaps; }
auto& iconNames() { return resources().iconNames; }
auto& iconTable() { return resources().icons; }

// FindResource returns firstResource plus the bitmap id, and LoadResource subtracts it again, so
// any handle below it is rejected. Example: bitmap 5 becomes 0x2005.
constexpr HRSRC firstResource = 0x2000;

// A numbered name (IS_INTRESOURCE) becomes "#" followed by the number, so id 101 looks up the key
// "#101" and only finds an entry registered under that text. A null name gives an empty key.
std::string resourceName(const char* name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) {
        std::string numbered = "#";
        numbered += std::to_string(reinterpret_cast<uintptr_t>(name));
        return numbered;
    }
    return name;
}

IconImage applicationIcon() {
    // A plain framed square for windows whose program gives no icon.
    IconImage icon;
    icon.pixels.assign(32 * 32, RGB(255, 255, 255));
    icon.opaque.assign(32 * 32, 1);
    // Only the outer one-pixel ring is set to 0 (black); every pixel stays opaque.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x == 0 || y == 0 || x == 31 || y == 31) icon.pixels[static_cast<size_t>(y * 32 + x)] = 0;
    return icon;
}

}  // namespace

// Assigning a fresh state drops every table, so pointers from findDialog, findMenu or iconImage
// must not be used afterwards. The default application icon is built again on its next request.
void resetResources() { resources() = ResourceState{}; }

// Registering an existing name or id replaces the earlier entry.
void registerMenu(const char* name, std::vector<MenuTemplateItem> items) { menuTable()[name] = std::move(items); }
void registerDialog(const char* name, DialogTemplate dialog) { dialogTable()[name] = std::move(dialog); }
void registerBitmap(int id, std::vector<uint8_t> packedDib) { bitmapTable()[id] = std::move(packedDib); }

void registerIcon(const char* name, IconImage icon) {
    auto& names = iconNames();
    auto it = names.find(name);
    // A re-registered name keeps its handle and only its image is replaced. A new name gets 0x3000
    // + icon count + 1, so the first icon is 0x3001.
    HICON h = it != names.end() ? it->second : static_cast<HICON>(0x3000 + iconTable().size() + 1);
    names[name] = h;
    iconTable()[h] = std::move(icon);
}

// The pointer refers into the map and is valid until resetResources runs; registering the same
// name again changes what it points to.
const DialogTemplate* findDialog(const char* name) {
    auto it = dialogTable().find(resourceName(name));
    return it == dialogTable().end() ? nullptr : &it->second;
}

const std::vector<MenuTemplateItem>* findMenu(const char* name) {
    auto it = menuTable().find(resourceName(name));
    return it == menuTable().end() ? nullptr : &it->second;
}

const IconImage* iconImage(HICON icon) {
    auto it = iconTable().find(icon);
    return it == iconTable().end() ? nullptr : &it->second;
}

namespace {
SIZE baseUnits() {
    TextRasterizer& t = textRasterizer();
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Average letter width, rounded to nearest: the width of all 52 letters divided by 26, plus
    // one, then halved. Example: a total of 364 pixels gives (14 + 1) / 2 = 7.
    int width = (t.width(letters, 52) / 26 + 1) / 2;
    return {width, t.metrics().tmHeight};
}
}  // namespace

// Horizontal units are quarters of the base width and vertical units are eighths of the height.
// With base 7 x 16, 40 units come to 70 by 80 pixels. The base is measured again on every call.
int dialogUnitsToPixelsX(int units) { return units * baseUnits().cx / 4; }
int dialogUnitsToPixelsY(int units) { return units * baseUnits().cy / 8; }

}  // namespace plat

using namespace plat;

DWORD GetDialogBaseUnits() {
    SIZE s = baseUnits();
    // Width goes in the low word and height in the high word.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

HRSRC FindResource(HINSTANCE, const char* name, const char* type) {
    // Only numbered bitmaps can be found; any other type, or a string name, gives 0.
    if (type != RT_BITMAP || !IS_INTRESOURCE(name)) return 0;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (bitmapTable().find(id) == bitmapTable().end()) return 0;
    return static_cast<HRSRC>(firstResource + id);
}

// Every load is a global block of its own holding a copy of the resource, so
// a caller may change it (a strip loader rewrites its colour table) without
// changing what the next load sees. GlobalSize tells its size.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
    if (resource < firstResource) return 0;
    auto it = bitmapTable().find(resource - firstResource);
    if (it == bitmapTable().end()) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(it->second.size()));
    void* bytes = block ? GlobalLock(block) : nullptr;
    // If allocation or locking fails, any block is freed and 0 is returned, so the caller never
    // receives a half-made resource.
    if (!bytes) {
        if (block) GlobalFree(block);
        return 0;
    }
    if (!it->second.empty()) std::memcpy(bytes, it->second.data(), it->second.size());
    // The block is left unlocked, so a caller reaches the bytes through LockResource.
    GlobalUnlock(block);
    return block;
}

void* LockResource(HGLOBAL resource) { return GlobalLock(resource); }

// As on the classic platform: FALSE once freed, TRUE when there was no such block.
BOOL FreeResource(HGLOBAL resource) { return GlobalFree(resource) == 0 ? FALSE : TRUE; }

HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
    HRSRC r = FindResource(instance, name, RT_BITMAP);
    HGLOBAL block = r ? LoadResource(instance, r) : 0;
    auto* bytes = static_cast<const uint8_t*>(LockResource(block));
    if (!bytes) {
        if (block) FreeResource(block);
        return 0;
    }
    auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The palette length is biClrUsed when that is set, otherwise 2^biBitCount for 8 bits or
    // fewer, otherwise none; the pixel bits follow the header and palette. Example: 4-bit with
    // biClrUsed 0 gives 16 entries, so the bits start at biSize + 64.
    size_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
    const uint8_t* bits = bytes + h.biSize + colours * 4;
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateDIBitmap(screen, &h, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    // The block is released only after CreateDIBitmap has read from it.
    GlobalUnlock(block);
    FreeResource(block);
    return bitmap;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    // Instance 0 asks for a system icon, and only IDI_APPLICATION is known. It is built on the
    // first request and registered under "#application", so later calls return the same handle.
    if (instance == 0) {
        if (name != IDI_APPLICATION) return 0;
        auto it = iconNames().find("#application");
        if (it != iconNames().end()) return it->second;
        registerIcon("#application", applicationIcon());
        return iconNames()["#application"];
    }
    auto it = iconNames().find(resourceName(name));
    return it == iconNames().end() ? 0 : it->second;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    const IconImage* image = iconImage(icon);
    if (!image) return FALSE;
    // Only opaque pixels are written; transparent ones leave the DC's pixels as they were.
    for (int r = 0; r < image->height; ++r)
        for (int c = 0; c < image->width; ++c) {
            size_t i = static_cast<size_t>(r * image->width + c);
            if (image->opaque[i]) SetPixel(dc, x + c, y + r, image->pixels[i]);
        }
    return TRUE;
}
