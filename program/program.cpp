/*
 * Holds the program-wide globals and builds the main window's title from the rule in use and the
 * current rule file. It also sets the Options menu's check marks from the automaton's flags, maps
 * a run speed to a generation rate, and resets every global. Each title form writes titleText with
 * snprintf, which truncates to the buffer, and then hands it to the window; composeRuleTitle only
 * fills the buffer.
 */
#include "program/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/automaton.h"
#include "resources/commands.h"

HINSTANCE appInstance = 0;
HWND mainWindow = 0;
char titleText[80] = "";
char ruleFileName[256] = "";
RunLoop runLoop;

namespace {

// The file name part of ruleFileName, shortened at the front to fit the title buffer.
std::string fileNamePart() {
    // findLastChar steps back with AnsiPrev, so a trail byte of a double-byte character is never
    // taken for a separator.
    const char* slash = findLastChar(ruleFileName, '\\');
    const char* alt = findLastChar(ruleFileName, '/');
    // The later of the two separators wins: for "a\b/c" the '/' is used. Only '/' is used when
    // there is no backslash.
    if (!slash || (alt && alt > slash)) slash = alt;
    // A path keeps the system's bytes: the title shows it as text.
    char shown[sizeof ruleFileName];
    SystemToAnsi(slash ? slash + 1 : ruleFileName, shown, sizeof shown);
    std::string name = shown;
    // 80 - 1 - 32 = 47 bytes are left for the name. The 32 cover "STRATILE - File ", " Rule " and
    // the rule's ten digits.
    constexpr size_t room = sizeof titleText - 1 - 32;
    // A 60-byte name becomes "..." plus its last 44 bytes, which is 47 in all.
    if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
    return name;
}

void apply() { SetWindowText(mainWindow, titleText); }

}  // namespace

const char* findLastChar(const char* text, char c) {
    // Starts at the terminator, so an empty text gives nullptr at once.
    const char* p = text + std::strlen(text);
    while (p > text) {
        p = AnsiPrev(text, p);
        if (*p == c) return p;
    }
    return nullptr;
}

void composeRuleTitle() {
    std::snprintf(titleText, sizeof titleText, "STRATILE - Rule %s", ruleDigits(automaton.ruleTable));
}

void setTitleRuleOnly() {
    composeRuleTitle();
    apply();
}

void setTitleWithFile() {
    std::snprintf(titleText, sizeof titleText, "STRATILE - File %s Rule %s", fileNamePart().c_str(),
                  ruleDigits(automaton.ruleTable));
    apply();
}

void setTitlePreset() {
    std::string file = ruleFileName[0] ? "File " + fileNamePart() : "";
    std::snprintf(titleText, sizeof titleText, "STRATILE - %s Rule %s", file.c_str(), ruleDigits(automaton.ruleTable));
    apply();
}

void showOptionChecks() {
    HMENU menu = GetMenu(mainWindow);
    auto mark = [menu](UINT id, int16_t flag) {
        // Any nonzero flag counts as checked.
        CheckMenuItem(menu, id, MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
    };
    mark(CM_UPWARDS, automaton.drawUpwards);
    mark(CM_LOOP, automaton.loopRun);
    mark(CM_SKIPTOP, automaton.skipTopRows);
}

int generationsPerSecond(int16_t speed) {
    static constexpr int rates[kRunSpeeds] = {0, 1000, 200, 50, 10};
    // Only speeds 1 to 4 index the table: for example, SpeedNormal (2) gives 200. Full and any
    // out-of-range value give 0, so rates[0] is never read.
    return speed > SpeedFull && speed < kRunSpeeds ? rates[speed] : 0;
}

void resetProgramWide() {
    appInstance = 0;
    mainWindow = 0;
    titleText[0] = 0;
    ruleFileName[0] = 0;
    // A fresh RunLoop also puts the clock back to GetTickCount and clears the pace.
    runLoop = RunLoop{};
}
