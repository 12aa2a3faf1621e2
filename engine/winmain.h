// The program's entry: start-up, the message loop with its idle passes, and
// the end.
#pragma once

#include <cstdint>

#include "platform/win16.h"

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern char titleText[80];

// How fast a run grows: Full makes a generation at every idle pass, the
// others at most so many a second (generationsPerSecond).
enum RunSpeed : int16_t { SpeedFull = 0, SpeedFast = 1, SpeedNormal = 2, SpeedSlow = 3, SpeedVerySlow = 4 };
constexpr int kRunSpeeds = 5;
// 0 for Full: as many as the idle passes make.
int generationsPerSecond(int16_t speed);

// What the loop keeps between its passes.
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

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// The pieces of WinMain, for tests that drive the loop one step at a time.
bool startUp(HINSTANCE instance, HINSTANCE previous, int showCommand);
// Takes one waiting message and dispatches it; false when none waits. Sets
// *quit on the quit message.
bool dispatchOneMessage(bool* quit, int* exitCode);
void idlePass();
// Milliseconds until a slowed run's next generation; 0 when it may be made
// now, which also books the one after.
DWORD untilNextGeneration();
// The generation counter, drawn over the strip at the top of the window.
void drawCounter(HDC dc);
int runMessageLoop();
void shutDown();
// Every program-wide value back to what it is before start-up, the handles of
// the line blocks included (the blocks themselves belong to the platform).
void resetProgramState();
