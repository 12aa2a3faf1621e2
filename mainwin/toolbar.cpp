#include "mainwin/toolbar.h"

HWND toolbarWindow = 0;

int toolbarClientBottom() {
    RECT r;
    GetClientRect(toolbarWindow, &r);
    return r.bottom;
}
