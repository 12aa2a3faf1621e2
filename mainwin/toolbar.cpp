/*
 * Builds the main window's toolbar from a strip resource of ten images, with thirteen entries
 * including separators, and keeps its handle in toolbarWindow for the zoom command and the size
 * handling. It is made once at start-up; later size changes are passed on to it, and its client
 * height can be read back.
 */
#include "mainwin/toolbar.h"

#include "controls/toolbar.h"
#include "program/program.h"
#include "resources/commands.h"

// 0 until createMainToolbar runs; resetMainWindowState sets it back to 0.
HWND toolbarWindow = 0;

namespace {

constexpr int kImageCount = 10;
constexpr int kStripResource = 999;

// Image numbers in the strip.
enum : int16_t { ImgRun, ImgPause, ImgNewrun, ImgNew, ImgOpen, ImgSave, ImgRerun, ImgHelp, ImgShift, ImgZoom };

constexpr ToolbarButton button(int16_t image, uint16_t command) { return {image, command, TBST_ENABLED, 0}; }
// A separator's first field holds its width instead of an image number.
constexpr ToolbarButton gap(int16_t width) { return {width, 0, TBST_ENABLED, TBSY_SEPARATOR}; }

const ToolbarButton mainButtons[13] = {
    button(ImgNew, CM_NEW),
    button(ImgOpen, CM_OPEN),
    button(ImgSave, CM_SAVE),
    gap(16),
    button(ImgRun, CM_RUN),
    button(ImgPause, CM_PAUSE),
    button(ImgNewrun, CM_NEWRUN),
    button(ImgRerun, CM_RERUN),
    gap(8),
    button(ImgShift, CM_SHIFT),
    ToolbarButton{ImgZoom, CM_ZOOM, TBST_ENABLED, TBSY_CHECK},
    gap(16),
    button(ImgHelp, CM_CONTENTS),
};

}  // namespace

void createMainToolbar() {
    // The count 13 must match mainButtons' length.
    toolbarWindow = ToolbarCreate(mainWindow, WS_VISIBLE | WS_BORDER, ID_TOOLBAR, kImageCount, appInstance,
                                  kStripResource, mainButtons, 13);
}

void fitMainToolbar(WPARAM wParam, LPARAM lParam) {
    // The first size comes while the main window is made, before the toolbar.
    if (toolbarWindow) SendMessage(toolbarWindow, WM_SIZE, wParam, lParam);
}

int toolbarClientBottom() {
    RECT r;
    GetClientRect(toolbarWindow, &r);
    // The client rectangle starts at 0, so bottom is the height.
    return r.bottom;
}
