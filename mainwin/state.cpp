// The main window's program-wide values, reset together.
#include "mainwin/mainproc.h"
#include "mainwin/titles.h"
#include "mainwin/toolbar.h"
#include "mainwin/zoom.h"

void resetMainWindowState() {
    ruleFileName[0] = 0;
    toolbarWindow = 0;
    resetZoomState();
}
