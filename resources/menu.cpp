/*
 * Builds the main menu as a tree of MenuTemplateItem values and registers it with the platform
 * under the name MAINMENU. Small helpers make each kind of entry: a command with optional shortcut
 * text, a radio entry, a separator, and a popup holding a nested list, so popups can contain
 * popups.
 */
#include "platform/resource.h"
#include "resources/commands.h"

using plat::MenuTemplateItem;

namespace {

// A plain command entry with flags 0 and no submenu; shortcut is the text passed, empty by
// default.
MenuTemplateItem item(const char* text, UINT id, const char* shortcut = "") { return {text, id, 0, {}, shortcut}; }
// One of a group of which exactly one is checked, with a dot.
MenuTemplateItem radio(const char* text, UINT id, bool checked = false) {
    // MFT_RADIOCHECK draws the check as a dot; MF_CHECKED is added only for the entry that starts
    // checked.
    return {text, id, MFT_RADIOCHECK | (checked ? MF_CHECKED : 0u), {}};
}
// A separator carries no text and id 0.
MenuTemplateItem separator() { return {"", 0, MF_SEPARATOR, {}}; }
// Id 0, since a popup only opens its items; the item list is moved into place.
MenuTemplateItem popup(const char* text, std::vector<MenuTemplateItem> items) {
    return {text, 0, MF_POPUP, std::move(items)};
}

}  // namespace

void registerMainMenu() {
    // Full is the starting speed and the one radio entry created checked; Set Pieces is a popup
    // nested inside Options.
    plat::registerMenu(
        "MAINMENU",
        {
            popup("&File", {item("&New", CM_NEW), item("&Open...", CM_OPEN, "Ctrl+O"), item("&Save...", CM_SAVE, "Ctrl+S"),
                            item("Save &As...", CM_SAVEAS, "Ctrl+Shift+S"), item("&Bitmap...", CM_BITMAP),
                            item("&Copy picture", CM_COPYPICTURE, "Ctrl+C"), separator(),
                            item("E&xit", CM_EXIT, "Ctrl+Q")}),
            popup("&Options",
                  {item("Rule &type...", CM_RULETYPE), item("Rule c&ode...", CM_RULECODE),
                   item("Rule &atlas...", CM_ATLAS),
                   item("Start &line...", CM_STARTLINE),
                   item("&Colours...", CM_COLOURS),
                   popup("Set &Pieces",
                         {item("&Rivers", CM_RIVERS), item("&Filigree", CM_FILIGREE), item("&Dendrites", CM_DENDRITES),
                          item("&Xmas trees", CM_XMASTREES), item("&Necklaces", CM_NECKLACES),
                          item("Fault &Lines", CM_FAULTLINES), item("&Big triangle", CM_BIGTRIANGLE),
                          item("&Tendrils", CM_TENDRILS)}),
                   separator(), item("Draw &Upwards", CM_UPWARDS), item("&Loop", CM_LOOP),
                   item("&Skip top 5 rows", CM_SKIPTOP)}),
            popup("&Control", {item("&Run", CM_RUN), item("&Pause", CM_PAUSE), item("&Newrun", CM_NEWRUN),
                               item("R&erun", CM_RERUN), item("&Shift", CM_SHIFT), item("&Zoom", CM_ZOOM),
                               separator(), item("Ne&xt rule", CM_NEXTRULE, "Ctrl+Right"),
                               item("Pre&vious rule", CM_PREVRULE, "Ctrl+Left"), item("&Mutate rule", CM_MUTATE, "Ctrl+M"),
                               item("&Interesting rule", CM_INTERESTING, "Ctrl+I"), separator(),
                               item("&Back", CM_BACK, "Alt+Left"), item("&Forward", CM_FORWARD, "Alt+Right"),
                               separator(),
                               popup("Spee&d", {radio("&Full", CM_SPEEDFULL, true), radio("F&ast", CM_SPEEDFAST),
                                                radio("&Normal", CM_SPEEDNORMAL), radio("&Slow", CM_SPEEDSLOW),
                                                radio("&Very slow", CM_SPEEDVERYSLOW)})}),
            popup("&Help", {item("&Contents", CM_CONTENTS, "F1"), item("&Register", CM_REGISTER), separator(),
                            item("&About", CM_ABOUT)}),
        });
}
