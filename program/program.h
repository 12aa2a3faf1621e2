// What the commands, the dialogs and the run loop share: the instance and
// main window handles, the title and its forms, the current rule file, the
// Options menu's check marks and the pace of the run.
#pragma once

#include <cstdint>

#include "platform/win16.h"

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern char titleText[80];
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

// The Options menu's check marks shown as the flags are, wherever they changed.
void showOptionChecks();

// How fast a run grows: Full makes a generation at every idle pass, the
// others at most so many a second (generationsPerSecond).
enum RunSpeed : int16_t { SpeedFull = 0, SpeedFast = 1, SpeedNormal = 2, SpeedSlow = 3, SpeedVerySlow = 4 };
constexpr int kRunSpeeds = 5;
// 0 for Full: as many as the idle passes make.
int generationsPerSecond(int16_t speed);

// What the loop keeps between its passes; the speed commands set its pace.
struct RunLoop {
    int32_t generation = 0;
    RECT client{};         // the main window's client area, read after every message
    char counterText[80]{};
    int16_t speed = SpeedFull;
    // Milliseconds, for the pace of a slowed run; tests give a clock of their own.
    DWORD (*clock)() = GetTickCount;
    DWORD due = 0;         // when the next generation of a slowed run may be made
    bool paced = false;    // `due` holds a time; false after a change of speed
};
extern RunLoop runLoop;

// All of the above back to its values before start-up.
void resetProgramWide();
