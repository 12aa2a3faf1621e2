// Resources of the program's module: menus, dialog templates, bitmaps and
// icons, registered at start-up by the program's resources/ code and found by
// name (case-insensitive) or number like the old resource loader did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace plat {

struct MenuTemplateItem {
    std::string text;  // "&File"; empty with MF_SEPARATOR
    UINT id = 0;
    UINT flags = 0;    // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED
    std::vector<MenuTemplateItem> popup;
    // A key that sends the item's command too, shown beside its text
    // ("Ctrl+O", "F1"); the text itself stays as it is.
    std::string shortcut = {};
};

struct ControlTemplate {
    std::string className;  // "BUTTON", "STATIC", "EDIT" or a registered class
    std::string text;
    int id;
    DWORD style;            // WS_CHILD | WS_VISIBLE are added when the dialog is made
    int x, y, cx, cy;       // dialog units
};

struct DialogTemplate {
    DWORD style;
    int x, y, cx, cy;       // dialog units; cx, cy are the client size
    std::string caption;
    std::vector<ControlTemplate> controls;
};

struct IconImage {
    int width = 32, height = 32;
    std::vector<uint32_t> pixels;  // COLORREF, row by row from the top
    std::vector<uint8_t> opaque;   // 1 where the icon covers what lies below
};

void registerMenu(const char* name, std::vector<MenuTemplateItem> items);
void registerDialog(const char* name, DialogTemplate dialog);
// A packed device-independent bitmap: information header, colour table, bits.
void registerBitmap(int id, std::vector<uint8_t> packedDib);
void registerIcon(const char* name, IconImage icon);

const DialogTemplate* findDialog(const char* name);
const std::vector<MenuTemplateItem>* findMenu(const char* name);
const IconImage* iconImage(HICON icon);
// The shortcut of a menu item by position; empty when it has none.
std::string menuShortcut(HMENU menu, int position);

// Dialog units to pixels, from the system font's average width and height.
int dialogUnitsToPixelsX(int units);
int dialogUnitsToPixelsY(int units);

}  // namespace plat
