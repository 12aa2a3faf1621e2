// The program's entry: start-up, the message loop with its idle passes, and
// the end.
#pragma once

#include <cstdint>

#include "platform/win16.h"

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern char titleText[80];

// What the loop keeps between its passes.
struct RunLoop {
    int32_t generation = 0;
    RECT client{};         // the main window's client area, read after every message
    char counterText[80]{};
};
extern RunLoop runLoop;

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// The pieces of WinMain, for tests that drive the loop one step at a time.
bool startUp(HINSTANCE instance, HINSTANCE previous, int showCommand);
// Takes one waiting message and dispatches it; false when none waits. Sets
// *quit on the quit message.
bool dispatchOneMessage(bool* quit, int* exitCode);
void idlePass();
// The generation counter, drawn over the strip at the top of the window.
void drawCounter(HDC dc);
int runMessageLoop();
void shutDown();
// Every program-wide value back to what it is before start-up, the handles of
// the line blocks included (the blocks themselves belong to the platform).
void resetProgramState();
