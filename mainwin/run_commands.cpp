// Run control: the commands only set the run state; the loop acts on it.
#include "engine/automaton.h"
#include "mainwin/mainproc.h"
#include "program/program.h"
#include "resources/commands.h"

void runCommand() { automaton.runState = Running; }

void pauseCommand() { automaton.runState = Paused; }

void newRunCommand() {
    automaton.runState = NewRun;
    InvalidateRect(mainWindow, nullptr, TRUE);
}

void rerunCommand() { automaton.runState = Rerun; }

// Rotates the page's top line left by a quarter of the line.
void shiftCommand() {
    AutomatonState& a = automaton;
    int16_t w = a.lineWidth;
    int16_t q = static_cast<int16_t>(w / 4);
    farCopy(a.currentLine, a.pageLine, static_cast<int16_t>(2 * w));
    farCopy(a.pageLine, a.currentLine + q, static_cast<int16_t>(2 * (w - q)));
    farCopy(a.pageLine + (w - q), a.currentLine, static_cast<int16_t>(2 * q));
    a.runState = RestartPage;
}

void speedCommand(UINT id) {
    runLoop.speed = static_cast<int16_t>(id - CM_SPEEDFULL);
    // The new pace starts with the next generation, at once.
    runLoop.paced = false;
    CheckMenuRadioItem(GetMenu(mainWindow), CM_SPEEDFULL, CM_SPEEDVERYSLOW, id, MF_BYCOMMAND);
}

void sizeChanged() { automaton.runState = automaton.runState == Starting ? Paused : RestartPage; }

void exitCommand() { PostMessage(mainWindow, WM_CLOSE, 0, 0); }
