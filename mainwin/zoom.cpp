// Zoom mode; the toolbar's Zoom button shows it.
#include "controls/toolbar.h"
#include "engine/automaton.h"
#include "mainwin/commands.h"
#include "mainwin/mainproc.h"
#include "mainwin/toolbar.h"

void zoomCommand() {
    automaton.zoomMode = automaton.zoomMode ? 0 : 1;
    SendMessage(toolbarWindow, TBAR_SETCHECKED, CM_ZOOM, automaton.zoomMode);
}
