// The program's entry: start-up, the message loop with its idle passes, and
// the end.
#pragma once

#include "program/program.h"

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
