// Menus loaded from the program's menu resources, with check marks.
#include <cstring>
#include <map>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"
#include "platform/resource.h"

namespace plat {

namespace {

// Each menu is one entry in the window manager's map. A popup item holds the handle of its
// submenu, which is a separate entry.
std::map<HMENU, std::vector<MenuItem>>& menus() { return windowManager().menus; }

HMENU build(const std::vector<MenuTemplateItem>& items) {
    // The parent's handle is taken before its popups are built, so it is lower than theirs.
    HMENU h = windowManager().nextMenu++;
    std::vector<MenuItem> out;
    for (const MenuTemplateItem& t : items) {
        MenuItem m{t.text, t.id, t.flags, 0, t.shortcut};
        if (t.flags & MF_POPUP) m.popup = build(t.popup);
        out.push_back(m);
    }
    menus()[h] = std::move(out);
    return h;
}

// The item with a command id anywhere below `menu`, or at a position.
MenuItem* findItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
    // By position, only this menu's own items are looked at. By command id, the search goes
    // depth-first, skipping separators and popup entries, and the first match wins when ids
    // repeat. `owner` becomes the submenu that actually holds the item, which is the one the
    // backend rebuilds.
    auto it = menus().find(menu);
    if (it == menus().end()) return nullptr;
    std::vector<MenuItem>& items = it->second;
    if (flags & MF_BYPOSITION) {
        if (item >= items.size()) return nullptr;
        if (owner) *owner = menu;
        return &items[item];
    }
    for (MenuItem& m : items) {
        if (!(m.flags & (MF_POPUP | MF_SEPARATOR)) && m.id == item) {
            if (owner) *owner = menu;
            return &m;
        }
        if (m.flags & MF_POPUP)
            if (MenuItem* found = findItem(m.popup, item, flags, owner)) return found;
    }
    return nullptr;
}

}  // namespace

void destroyMenu(HMENU menu) {
    auto it = menus().find(menu);
    if (it == menus().end()) return;
    // The entry is moved out and erased before the recursion, so the map is not changed under a
    // live iterator.
    std::vector<MenuItem> items = std::move(it->second);
    menus().erase(it);
    for (MenuItem& m : items)
        if (m.popup) destroyMenu(m.popup);
}

std::string menuShortcut(HMENU menu, int position) {
    auto it = menus().find(menu);
    // An unknown menu or position gives an empty string.
    if (it == menus().end() || position < 0 || static_cast<size_t>(position) >= it->second.size()) return {};
    return it->second[static_cast<size_t>(position)].shortcut;
}

}  // namespace plat

using namespace plat;

namespace {
const std::vector<MenuItem>* menuItems(HMENU menu) {
    auto it = menus().find(menu);
    return it == menus().end() ? nullptr : &it->second;
}
}  // namespace

HMENU LoadMenu(HINSTANCE, const char* name) {
    const std::vector<MenuTemplateItem>* items = findMenu(name);
    // Every call builds a fresh tree with new handles. It gives 0 when there is no such resource.
    return items ? build(*items) : 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // Child windows always report 0.
    return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

HMENU GetSubMenu(HMENU menu, int position) {
    const std::vector<MenuItem>* items = menuItems(menu);
    if (!items || position < 0 || static_cast<size_t>(position) >= items->size()) return 0;
    return (*items)[static_cast<size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu) {
    const std::vector<MenuItem>* items = menuItems(menu);
    return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const std::vector<MenuItem>* items = menuItems(menu);
    // 0xFFFF for a popup entry and for a bad position.
    if (!items || position < 0 || static_cast<size_t>(position) >= items->size()) return 0xFFFF;
    const MenuItem& m = (*items)[static_cast<size_t>(position)];
    return (m.flags & MF_POPUP) ? 0xFFFF : m.id;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    MenuItem* m = findItem(menu, item, flags, nullptr);
    if (!m || !buffer || size <= 0) return 0;
    int n = static_cast<int>(m->text.size());
    // Truncates to fit and always terminates, returning the count copied. For example, "Open" with
    // size 3 gives "Op" and returns 2.
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, m->text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

int CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner = 0;
    MenuItem* m = findItem(menu, item, flags, &owner);
    if (!m) return -1;
    // Returns the previous MF_CHECKED bit, or -1 when the item is missing. Of the flags, only
    // MF_CHECKED and MF_BYPOSITION matter.
    int previous = static_cast<int>(m->flags & MF_CHECKED);
    if (flags & MF_CHECKED)
        m->flags |= MF_CHECKED;
    else
        m->flags &= ~MF_CHECKED;
    if (static_cast<UINT>(previous) != (m->flags & MF_CHECKED)) backend().menuChanged(owner);
    return previous;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner = 0;
    MenuItem* m = findItem(menu, item, flags, &owner);
    if (!m) return -1;
    const UINT previous = m->flags & (MF_GRAYED | MF_DISABLED);
    // The item's grayed and disabled bits are replaced by those in `flags`, so passing neither
    // enables the item.
    m->flags = (m->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (previous != (m->flags & (MF_GRAYED | MF_DISABLED))) backend().menuChanged(owner);
    return static_cast<int>(previous);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* m = findItem(menu, item, flags, nullptr);
    // 0xFFFFFFFF when the item is not found.
    return m ? (m->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP | MFT_RADIOCHECK))
             : 0xFFFFFFFFu;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    // A range is one group of a menu, never thousands of items.
    if (first > last || last - first > 0xFFFF || check < first || check > last) return FALSE;
    // Only MF_BYPOSITION is kept for the lookups, so the same mode applies to every item in the
    // range.
    const UINT by = flags & MF_BYPOSITION;
    HMENU changed = 0;
    bool found = false;
    for (UINT item = first; item <= last; ++item) {
        HMENU owner = 0;
        MenuItem* m = findItem(menu, item, by, &owner);
        // Missing ids, popups and separators in the range are passed over.
        if (!m || (m->flags & (MF_POPUP | MF_SEPARATOR))) continue;
        const UINT before = m->flags;
        if (item == check) {
            // Only the chosen item gains MFT_RADIOCHECK. The others lose MF_CHECKED but keep any
            // radio style they had.
            m->flags |= MF_CHECKED | MFT_RADIOCHECK;
            found = true;
        } else {
            m->flags &= ~MF_CHECKED;
        }
        if (m->flags != before) changed = owner;
    }
    // The backend is told once, with the owner of the last item that changed.
    if (changed) backend().menuChanged(changed);
    // FALSE when the item to check was not found, even though others may have been unchecked.
    return found ? TRUE : FALSE;
}
