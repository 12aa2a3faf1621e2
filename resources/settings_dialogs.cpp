// Templates of the settings dialogs: rule type, manual rule, start-line type,
// manual start line and colours. Positions and sizes in dialog units.
#include <string>

#include "platform/resource.h"

using plat::ControlTemplate;
using plat::DialogTemplate;

namespace {

// Every dialog in this file is a pop-up with a caption.
constexpr DWORD dialogStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD startsGroup = WS_GROUP, tabStop = WS_TABSTOP;

// BS_RADIOBUTTON, unlike BS_AUTORADIOBUTTON, does not check itself when clicked; the default size
// is 50 x 12.
ControlTemplate radio(const char* text, int id, DWORD flags, int x, int y, int cx = 50, int cy = 12) {
    return {"BUTTON", text, id, BS_RADIOBUTTON | flags, x, y, cx, cy};
}
// OK and Cancel are 32 x 14 push buttons, each starting its own group and a tab stop; OK is the
// default button.
ControlTemplate okButton(int x, int y) { return {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | startsGroup | tabStop, x, y, 32, 14}; }
ControlTemplate cancelButton(int x, int y) {
    return {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | startsGroup | tabStop, x, y, 32, 14};
}
ControlTemplate groupBox(const char* text, int x, int y, int cx, int cy) {
    return {"BUTTON", text, -1, BS_GROUPBOX | startsGroup, x, y, cx, cy};
}

// Radios 11 to 16: Fixed and Manual each start a group, and the four after Manual have no flags,
// so Manual through Enhanced2 form one group for the arrow keys. The box spans y 5 to 93, above OK
// at 99.
void registerRuleType() {
    plat::registerDialog("RuleType", DialogTemplate{dialogStyle, 20, 20, 100, 116, "Rule type",
                                                    {groupBox("", 10, 5, 80, 88),
                                                     radio("&Fixed", 11, startsGroup | tabStop, 14, 17),
                                                     radio("&Manual", 12, startsGroup | tabStop, 14, 29),
                                                     radio("&Random1", 13, 0, 14, 41),
                                                     radio("Random&2", 14, 0, 14, 53),
                                                     radio("&Enhanced1", 15, 0, 14, 65),
                                                     radio("E&nhanced2", 16, 0, 14, 77),
                                                     okButton(35, 99)}});
}

// Statics 10 to 19 sit over buttons 20 to 29, column k at x = 10 + 9k; the last, k = 9, spans 91
// to 99 inside the width of 110. Only button 20 is the default.
void registerRuleDlg() {
    DialogTemplate t{dialogStyle, 20, 20, 110, 60, "Manual Rule Specification", {}};
    // Column k stands for the neighbourhood sum k: its digit above its button.
    for (int k = 0; k < 10; ++k)
        t.controls.push_back({"STATIC", "", 10 + k, SS_CENTER | startsGroup, 10 + 9 * k, 18, 8, 8});
    for (int k = 0; k < 10; ++k)
        t.controls.push_back({"BUTTON", "", 20 + k, (k == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | startsGroup | tabStop,
                              10 + 9 * k, 28, 8, 8});
    t.controls.push_back(okButton(15, 44));
    t.controls.push_back(cancelButton(65, 44));
    plat::registerDialog("RuleDlg", std::move(t));
}

// Like RuleType with four choices, ids 11 to 14: Random1 and Random2 join Manual's group, and the
// box ends at y 70, above OK at 73.
void registerCellValue() {
    plat::registerDialog("CellValue", DialogTemplate{dialogStyle, 20, 20, 100, 90, "Initial cell values",
                                                     {groupBox("", 10, 5, 80, 65),
                                                      radio("&Fixed", 11, startsGroup | tabStop, 14, 17),
                                                      radio("&Manual", 12, startsGroup | tabStop, 14, 29),
                                                      radio("&Random1", 13, 0, 14, 41),
                                                      radio("Random&2", 14, 0, 14, 53),
                                                      okButton(35, 73)}});
}

// Static 10 and button 11 sit right of the Background value label, and edit 12 lies inside the
// group box. Centre and Repeat each start their own group, so the arrow keys do not move between
// them.
void registerCellDlg() {
    plat::registerDialog(
        "CellDlg",
        DialogTemplate{dialogStyle, 20, 20, 210, 120, "Manual Cell Initialisation",
                       {{"STATIC", "Background value:", -1, SS_LEFT | startsGroup, 10, 18, 100, 10},
                        {"STATIC", "", 10, SS_CENTER | startsGroup, 120, 18, 8, 8},
                        {"BUTTON", "", 11, BS_DEFPUSHBUTTON | startsGroup | tabStop, 140, 18, 8, 8},
                        groupBox("Cell Initial Values", 10, 28, 190, 52),
                        // No automatic scrolling: the pattern stops at the box's edge.
                        {"EDIT", "", 12, ES_LEFT | WS_BORDER | startsGroup | tabStop, 15, 38, 180, 12},
                        radio("&Centre", 13, startsGroup | tabStop, 14, 52),
                        radio("&Repeat", 14, startsGroup | tabStop, 14, 64),
                        okButton(15, 100),
                        cancelButton(65, 100)}});
}

// Four swatches, ids 10 to 13, sit over radios 20 to 23, then sixteen ColourBox controls, ids 30
// to 45, form a 4 x 4 grid of 14-unit pitch from 108,6. Box 5 is at 122,20, and the last column
// ends at 162, inside the width of 170.
void registerColourDlg() {
    DialogTemplate t{dialogStyle, 20, 20, 170, 80, "STRATILE Colour Selection", {groupBox("Colours", 5, 5, 78, 50)}};
    for (int k = 0; k < 4; ++k)
        t.controls.push_back({"STATIC", "", 10 + k, SS_CENTER | startsGroup, 10 + 17 * k, 18, 16, 16});
    // The states are one group, reached by Tab and chosen with the arrows.
    for (int k = 0; k < 4; ++k)
        t.controls.push_back(
            radio(std::to_string(k).c_str(), 20 + k, k == 0 ? startsGroup | tabStop : 0, 10 + 17 * k, 36, 16, 12));
    // The boxes too, only the first a tab stop; they move the focus among themselves by arrows.
    for (int i = 0; i < 16; ++i)
        t.controls.push_back({"ColourBox", "", 30 + i, i == 0 ? startsGroup | tabStop : 0, 108 + 14 * (i % 4),
                              6 + 14 * (i / 4), 12, 12});
    t.controls.push_back(okButton(29, 60));
    plat::registerDialog("ColourDlg", std::move(t));
}

// The rule by its digits and its code, and a new one entered as either.
void registerRuleCode() {
    plat::registerDialog(
        "RuleCode",
        DialogTemplate{dialogStyle, 20, 20, 160, 88, "Rule code",
                       {{"STATIC", "Rule:", -1, SS_LEFT | startsGroup, 10, 8, 40, 8},
                        {"STATIC", "", 10, SS_LEFT | startsGroup, 60, 8, 90, 8},
                        {"STATIC", "Code:", -1, SS_LEFT | startsGroup, 10, 20, 40, 8},
                        {"STATIC", "", 11, SS_LEFT | startsGroup, 60, 20, 90, 8},
                        {"STATIC", "New code, or ten digits:", -1, SS_LEFT | startsGroup, 10, 36, 140, 8},
                        {"EDIT", "", 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | startsGroup | tabStop, 10, 47, 140, 12},
                        okButton(35, 68),
                        cancelButton(93, 68)}});
}

}  // namespace

// Registers the six settings dialogs, each under its own name.
void registerSettingsDialogs() {
    registerRuleType();
    registerRuleDlg();
    registerCellValue();
    registerCellDlg();
    registerColourDlg();
    registerRuleCode();
}
