#include "platform/resource.h"

using plat::ControlTemplate;
using plat::DialogTemplate;

void registerAboutBox() {
    plat::registerDialog(
        "AboutBox",
        DialogTemplate{WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                       20,
                       20,
                       160,
                       60,
                       "STRATILE version 1.00",
                       {
                           ControlTemplate{"STATIC", "STRATILE", -1, SS_ICON, 8, 8, 20, 20},
                           ControlTemplate{"STATIC", "1-Dimensional Cellular Automata", -1, SS_LEFT | WS_GROUP, 30,
                                           10, 125, 8},
                           ControlTemplate{"STATIC", "Free to use and to share", -1, SS_CENTER | WS_GROUP, 0, 24, 160,
                                           8},
                           ControlTemplate{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 64, 40, 32,
                                           14},
                       }});
}

// Asked at every save of a rule file. No caption: a pop-up with a dialog frame.
void registerDescDialog() {
    plat::registerDialog(
        "DescDlg",
        DialogTemplate{WS_POPUP | WS_DLGFRAME,
                       20,
                       20,
                       210,
                       60,
                       "",
                       {
                           ControlTemplate{"STATIC", "Give a Description for this Rule File", -1,
                                           SS_CENTER | WS_GROUP, 0, 5, 210, 10},
                           ControlTemplate{"EDIT", "", 12, ES_LEFT | WS_BORDER | WS_GROUP | WS_TABSTOP, 15, 20, 180,
                                           12},
                           ControlTemplate{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 89, 40, 32,
                                           14},
                       }});
}

// The zoom box reaches past the right edge and is clipped there. At 8 x 16
// pixel base units the grid it paints (201 pixels square from 20,20) ends at
// 220, inside the 240-pixel width and above OK, whose top is at 228.
void registerZoomDialog() {
    plat::registerDialog(
        "ZoomDlg",
        DialogTemplate{WS_POPUP | WS_CAPTION,
                       20,
                       20,
                       120,
                       132,
                       "STRATILE Zoom Feature",
                       {
                           ControlTemplate{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 44, 114, 32,
                                           14},
                           ControlTemplate{"ZoomBox", "", -1, 0, 10, 10, 120, 102},
                       }});
}
