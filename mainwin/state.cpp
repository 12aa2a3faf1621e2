// The main window's program-wide values, reset together.
#include "mainwin/mainproc.h"
#include "mainwin/toolbar.h"
#include "mainwin/zoom.h"

void resetMainWindowState() {
    toolbarWindow = 0;
    resetZoomState();
}
