/*
 * Composes the main window's title in titleText from the current rule's digits and, in two of its
 * forms, the file name part of ruleFileName, then sets it with SetWindowText. The file name is cut
 * from after the last '\\' or '/', converted from the system's bytes, and shortened at the front
 * so the title still fits.
 */
#include "mainwin/titles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/automaton.h"
#include "engine/winmain.h"

// Empty means no file; setTitlePreset tests only the first byte.
char ruleFileName[256] = "";

namespace {

// The file name part of ruleFileName, shortened at the front to fit the title buffer.
std::string fileNamePart() {
    const char* slash = findLastChar(ruleFileName, '\\');
    const char* alt = findLastChar(ruleFileName, '/');
    // Whichever separator comes later wins, e.g. "a\\b/c.RUL" gives "c.RUL".
    if (!slash || (alt && alt > slash)) slash = alt;
    // A path keeps the system's bytes: the title shows it as text.
    char shown[sizeof ruleFileName];
    SystemToAnsi(slash ? slash + 1 : ruleFileName, shown, sizeof shown);
    std::string name = shown;
    // Leaves 32 bytes for the fixed words and digits plus 1 for the terminator; a longer name
    // keeps its last room - 3 characters after "...", so it is exactly room long.
    constexpr size_t room = sizeof titleText - 1 - 32;
    if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
    return name;
}

void apply() { SetWindowText(mainWindow, titleText); }

}  // namespace

const char* findLastChar(const char* text, char c) {
    const char* p = text + std::strlen(text);
    while (p > text) {
        // AnsiPrev steps back a whole character, so only the starts of characters are compared
        // with c.
        p = AnsiPrev(text, p);
        if (*p == c) return p;
    }
    // Also null for an empty text.
    return nullptr;
}

void composeRuleTitle() {
    // snprintf cuts the text to fit titleText and always ends it.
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
