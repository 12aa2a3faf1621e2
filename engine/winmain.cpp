/*
 * Starts the program, runs its message loop and releases the line buffers at the end. startUp
 * allocates and locks four cell lines (start, page, current, next) for the automaton, seeds the
 * start line and copies it through the page line into the current line before the window exists.
 * The loop dispatches every waiting message first; only when none waits and the run is not paused
 * does idlePass settle restarts and new runs, then drawGeneration draws the current line as one
 * pixel row, steps it into the next line and copies it back. The page line keeps the first
 * generation of the page on screen, so a restart resumes from it.
 */
#include "engine/winmain.h"

#include <cstdio>
#include <cstring>

#include "controls/toolbar.h"
#include "engine/automaton.h"
#include "engine/newrun.h"
#include "engine/step_kernel.h"
#include "mainwin/mainproc.h"
#include "mainwin/toolbar.h"
#include "platform/core/surface.h"

HINSTANCE appInstance = 0;
HWND mainWindow = 0;
char titleText[80] = "";
RunLoop runLoop;

namespace {

HGLOBAL startBlock = 0, pageBlock = 0;
HLOCAL currentBlock = 0, nextBlock = 0;

// Two bytes per 16-bit cell, narrowed to int16_t: a width of 1920 gives 3840.
int16_t lineBytes() { return static_cast<int16_t>(2 * automaton.lineWidth); }

void registerClasses(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "Stratile");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "MAINMENU";
    wc.lpszClassName = "Stratile";
    RegisterClass(&wc);

    wc = WNDCLASS{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ToolbarWndProc;
    wc.cbWndExtra = 2;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ButtonBar";
    RegisterClass(&wc);
}

// Each block holds lineCapacity cells and starts zeroed; on any failure the blocks already
// obtained are freed and false returned, so either all four automaton lines are set or none is.
bool allocateLines() {
    UINT bytes = 2u * static_cast<UINT>(automaton.lineCapacity);
    startBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    pageBlock = startBlock ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : 0;
    if (!startBlock || !pageBlock) {
        if (startBlock) GlobalFree(startBlock);
        startBlock = 0;
        MessageBox(GetFocus(), "insufficient global heap", "Stratile", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    currentBlock = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
    nextBlock = currentBlock ? LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes) : 0;
    if (!currentBlock || !nextBlock) {
        if (currentBlock) LocalFree(currentBlock);
        currentBlock = 0;
        GlobalFree(startBlock);
        GlobalFree(pageBlock);
        startBlock = pageBlock = 0;
        MessageBox(GetFocus(), "insufficient local heap", "Stratile", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    automaton.startLine = static_cast<CellLine>(GlobalLock(startBlock));
    automaton.pageLine = static_cast<CellLine>(GlobalLock(pageBlock));
    automaton.currentLine = static_cast<CellLine>(LocalLock(currentBlock));
    automaton.nextLine = static_cast<CellLine>(LocalLock(nextBlock));
    return true;
}

// Draws currentLine as one pixel row, counter first, and steps it.
void drawGeneration() {
    AutomatonState& a = automaton;
    HDC dc = GetDC(mainWindow);
    drawCounter(dc);
    runLoop.generation += 1;

    // Drawn upwards the rows are mirrored from the bottom: with topRow 30, client bottom 600 and
    // drawRow 32, y is 599 - 2 = 597.
    int y = a.drawRow;
    if (a.drawUpwards) y = (runLoop.client.bottom - 1) - (a.drawRow - a.topRow);
    int width = a.lineWidth;
    plat::RowSpan span;
    // Only a locked row overlapping [0, width) is drawn, clipped to the line; otherwise the line
    // is only stepped.
    if (plat::lockRow(dc, y, &span) && span.x0 < width && span.x1 > 0) {
        int from = span.x0 < 0 ? 0 : span.x0;
        int to = span.x1 > width ? width : span.x1;
        stepLineDraw(a.currentLine, a.nextLine, width, a.ruleTable.data(), a.colourTable.data(), span.pixels, from,
                     to);
    } else {
        stepLine(a.currentLine, a.nextLine, width, a.ruleTable.data());
    }
    ReleaseDC(mainWindow, dc);
    // Copying back keeps currentLine as the generation to draw next.
    std::memcpy(a.currentLine, a.nextLine, 2u * static_cast<size_t>(width));

    // The counter was already raised, so with skipTopRows set, generations 1 to 5 all land on
    // topRow and rows advance only from generation 6.
    if (runLoop.generation > 5 || a.skipTopRows == 0) a.drawRow += 1;
    if (a.drawRow < runLoop.client.bottom) return;
    // Page full: currentLine already holds the first generation of the next page.
    a.drawRow = a.topRow;
    farCopy(a.pageLine, a.currentLine, lineBytes());
    if (a.loopRun == 0) a.runState = Paused;
}

}  // namespace

// Drawn at a fixed spot on grey; the trailing spaces cover any longer text drawn there before.
void drawCounter(HDC dc) {
    std::snprintf(runLoop.counterText, sizeof runLoop.counterText, "Generation: %6ld    ",
                  static_cast<long>(runLoop.generation));
    SetBkColor(dc, RGB(192, 192, 192));
    TextOut(dc, 350, 5, runLoop.counterText, static_cast<int>(std::strlen(runLoop.counterText)));
}

// The order matters: lines must exist before the start line is seeded, and topRow depends on the
// toolbar, which needs the shown window. False only when allocation fails.
bool startUp(HINSTANCE instance, HINSTANCE previous, int showCommand) {
    if (previous == 0) registerClasses(instance);
    appInstance = instance;
    automaton.lineCapacity = static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN));
    automaton.lineWidth = automaton.lineCapacity;
    automaton.screenHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN));
    if (!allocateLines()) return false;
    randomStartLine();
    farCopy(automaton.pageLine, automaton.startLine, lineBytes());
    farCopy(automaton.currentLine, automaton.pageLine, lineBytes());
    automaton.ruleType = RuleEnhanced1;
    automaton.startLineType = StartFixed;
    automaton.loopRun = 0;
    automaton.runState = Starting;
    runLoop.generation = 0;
    std::snprintf(titleText, sizeof titleText, "STRATILE - Rule %s", ruleDigits(automaton.ruleTable));
    mainWindow = CreateWindow("Stratile", titleText, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    createMainToolbar();
    automaton.topRow = static_cast<int16_t>(2 + toolbarClientBottom());
    automaton.drawRow = automaton.topRow;
    GetClientRect(mainWindow, &runLoop.client);
    return true;
}

bool dispatchOneMessage(bool* quit, int* exitCode) {
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        *quit = true;
        *exitCode = static_cast<int>(msg.lParam);
        return true;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // The client area is re-read after each message because a resize changes the bottom edge that
    // ends a page.
    GetClientRect(mainWindow, &runLoop.client);
    return true;
}

void idlePass() {
    AutomatonState& a = automaton;
    switch (a.runState) {
    case Paused:
        return;
    // A rerun returns to the start line, then falls through to the restart with generation 0 and
    // drawRow equal to topRow, so the subtraction there takes nothing.
    case Rerun:
        runLoop.generation = 0;
        a.drawRow = a.topRow;
        farCopy(a.pageLine, a.startLine, lineBytes());
        a.runState = RestartPage;
        [[fallthrough]];
    case RestartPage:
        // Takes off the rows drawn on this page, so the counter goes back to the page's first
        // generation: 120 with 20 rows drawn becomes 100.
        runLoop.generation = runLoop.generation - (a.drawRow - a.topRow);
        a.drawRow = a.topRow;
        farCopy(a.currentLine, a.pageLine, lineBytes());
        a.runState = Running;
        break;
    case NewRun:
        newRun();
        break;
    default:
        break;
    }
    // Every pass that is not paused ends in exactly one generation.
    drawGeneration();
}

int runMessageLoop() {
    bool quit = false;
    int exitCode = 0;
    while (!quit) {
        if (dispatchOneMessage(&quit, &exitCode)) continue;
        // Paused there is nothing to draw: sleep until something happens.
        if (automaton.runState == Paused)
            WaitMessage();
        else
            idlePass();
    }
    return exitCode;
}

// Locks are released before the blocks are freed; handles and line pointers are zeroed so nothing
// refers to freed memory.
void shutDown() {
    GlobalUnlock(startBlock);
    GlobalUnlock(pageBlock);
    LocalUnlock(currentBlock);
    LocalUnlock(nextBlock);
    GlobalFree(startBlock);
    GlobalFree(pageBlock);
    LocalFree(currentBlock);
    LocalFree(nextBlock);
    startBlock = pageBlock = 0;
    currentBlock = nextBlock = 0;
    automaton.startLine = automaton.pageLine = automaton.currentLine = automaton.nextLine = nullptr;
}

// A failed start-up returns 0 without entering the loop or calling shutDown.
int WinMain(HINSTANCE instance, HINSTANCE previous, const char*, int showCommand) {
    if (!startUp(instance, previous, showCommand)) return 0;
    int exitCode = runMessageLoop();
    shutDown();
    return exitCode;
}
