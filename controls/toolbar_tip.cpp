// A button's tooltip: the name of the menu item it stands for.
#include <cstring>

#include "controls/toolbar_internal.h"

namespace {

// "&Open...\tCtrl+O" names "Open": no mnemonic mark ("&&" stays one '&'),
// no shortcut, no dots promising a dialog.
void itemName(const char* menuText, char* out, size_t size) {
    size_t n = 0;
    for (const char* p = menuText; *p && *p != '\t' && n + 1 < size; ++p) {
        if (*p == '&' && *++p == 0) break;
        out[n++] = *p;
    }
    while (n > 0 && out[n - 1] == '.') --n;
    out[n] = 0;
}

}  // namespace

LRESULT ToolbarToolTip(ToolbarRecord* record, TOOLTIPREQUEST* request) {
    if (!request) return 0;
    const int index = ToolbarHitTest(record, request->point.x, request->point.y);
    if (index < 0) return 0;
    HMENU menu = GetMenu(record->parent);
    char text[sizeof request->text];
    if (!menu || GetMenuString(menu, record->buttons()[index].command, text, sizeof text, MF_BYCOMMAND) <= 0) return 0;
    itemName(text, request->text, sizeof request->text);
    return request->text[0] != 0 && ToolbarButtonRect(record, index, &request->area);
}
