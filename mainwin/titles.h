// The forms of the main window's title.
#pragma once

// The current rule file's full path; empty when there is none.
extern char ruleFileName[256];

// Last occurrence of a character, stepping back character by character.
const char* findLastChar(const char* text, char c);

// "STRATILE - Rule " + digits, composed in titleText only.
void composeRuleTitle();
// The same, set as the main window's title.
void setTitleRuleOnly();
// "STRATILE - File " + name + " Rule " + digits.
void setTitleWithFile();
// "STRATILE - " + ("File " + name when a file is current) + " Rule " + digits.
void setTitlePreset();
