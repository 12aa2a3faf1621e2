/*
 * Runs the program from start to end. startUp registers the window classes, sizes the lines to the
 * screen width, allocates their memory, seeds a random start line and opens the main window with
 * its toolbar. runMessageLoop then dispatches messages; when none waits and the run is not paused,
 * it makes one idle pass that draws and steps a generation, paced by untilNextGeneration. Five
 * line buffers share one width: startLine holds the run's start, pageLine the first generation of
 * the page being drawn, shownPageLine the page the window shows, and currentLine and nextLine a
 * step's input and output. shutDown unlocks and frees them.
 */
#include "app/winmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/newrun.h"
#include "atlas/atlas.h"
#include "controls/gauge.h"
#include "controls/toolbar.h"
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "engine/step_kernel.h"
#include "files/bitmap_export.h"
#include "files/rule_files.h"
#include "mainwin/mainproc.h"
#include "mainwin/toolbar.h"
#include "mainwin/zoom.h"
#include "platform/rows.h"
#include "program/program.h"
#include "program/rule_history.h"

namespace {

// The memory behind the four lines, held from start-up to the end.
struct LineBlocks {
    // Movable global blocks, locked once in allocateLines and unlocked only in shutDown, so the
    // automaton's pointers stay valid in between.
    HGLOBAL start = 0, page = 0, shown = 0;
    // Local blocks behind currentLine and nextLine.
    HLOCAL current = 0, next = 0;
} blocks;

// Two bytes a cell, so a width of 640 gives 1280.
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
    registerGaugeFrameClass(instance);
    registerColourBoxClass(instance);
    registerZoomBoxClass(instance);

    // Cleared so that no field of the main class carries over into the toolbar class.
    wc = WNDCLASS{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ToolbarWndProc;
    // Two extra bytes for each toolbar window.
    wc.cbWndExtra = 2;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour index plus one stands for that colour's brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ButtonBar";
    RegisterClass(&wc);
    registerAtlasClasses(instance);
}

bool allocateLines() {
    // Each line has room for lineCapacity cells of two bytes.
    UINT bytes = 2u * static_cast<UINT>(automaton.lineCapacity);
    blocks.start = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    // Each block is asked for only if the one before was got, so on failure the later handles stay
    // 0 and only what was got is freed.
    blocks.page = blocks.start ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : 0;
    blocks.shown = blocks.page ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : 0;
    if (!blocks.start || !blocks.page || !blocks.shown) {
        if (blocks.start) GlobalFree(blocks.start);
        if (blocks.page) GlobalFree(blocks.page);
        // shown is already 0 on every path that reaches here, by the chain above.
        blocks.start = blocks.page = 0;
        MessageBox(GetFocus(), "insufficient global heap", "Stratile", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    blocks.current = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
    blocks.next = blocks.current ? LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes) : 0;
    if (!blocks.current || !blocks.next) {
        if (blocks.current) LocalFree(blocks.current);
        blocks.current = 0;
        GlobalFree(blocks.start);
        GlobalFree(blocks.page);
        GlobalFree(blocks.shown);
        blocks.start = blocks.page = blocks.shown = 0;
        MessageBox(GetFocus(), "insufficient local heap", "Stratile", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Locked for the program's life; drawing and stepping use these pointers directly.
    automaton.startLine = static_cast<CellLine>(GlobalLock(blocks.start));
    automaton.pageLine = static_cast<CellLine>(GlobalLock(blocks.page));
    automaton.shownPageLine = static_cast<CellLine>(GlobalLock(blocks.shown));
    automaton.currentLine = static_cast<CellLine>(LocalLock(blocks.current));
    automaton.nextLine = static_cast<CellLine>(LocalLock(blocks.next));
    return true;
}

// Draws currentLine as one pixel row, counter first, and steps it.
void drawGeneration() {
    AutomatonState& a = automaton;
    // A page's first row: from now on the window shows this page.
    if (a.drawRow == a.topRow) std::memcpy(a.shownPageLine, a.pageLine, 2u * static_cast<size_t>(a.lineWidth));
    HDC dc = GetDC(mainWindow);
    drawCounter(dc);
    runLoop.generation += 1;

    // Drawing upwards mirrors the row within the client: topRow 30, drawRow 32 and a client bottom
    // of 400 give y = 399 - 2 = 397.
    int y = a.drawRow;
    if (a.drawUpwards) y = (runLoop.client.bottom - 1) - (a.drawRow - a.topRow);
    int width = a.lineWidth;
    plat::RowSpan span;
    // Only a row that can be locked and overlaps the line's cells is drawn while it is stepped;
    // otherwise the line is just stepped, and the run goes on unseen.
    if (plat::lockRow(dc, y, &span) && span.x0 < width && span.x1 > 0) {
        // Clipped to the line: a span of 100 to 2000 with width 640 writes pixels 100 to 639.
        int from = span.x0 < 0 ? 0 : span.x0;
        int to = span.x1 > width ? width : span.x1;
        stepLineDraw(a.currentLine, a.nextLine, width, a.ruleTable.data(), a.colourTable.data(), span.pixels, from,
                     to);
    } else {
        stepLine(a.currentLine, a.nextLine, width, a.ruleTable.data());
    }
    ReleaseDC(mainWindow, dc);
    // The step's result becomes the next input, which leaves nextLine free for the next step.
    std::memcpy(a.currentLine, a.nextLine, 2u * static_cast<size_t>(width));

    // With skipTopRows set, generations 1 to 5 leave the row where it is: the top row is drawn six
    // times over and keeps generation 6.
    if (runLoop.generation > 5 || a.skipTopRows == 0) a.drawRow += 1;
    if (a.drawRow < runLoop.client.bottom) return;
    // Page full: currentLine already holds the first generation of the next page.
    a.drawRow = a.topRow;
    // The new page starts from that generation, so a page restart can redraw it from pageLine.
    farCopy(a.pageLine, a.currentLine, lineBytes());
    // Unless the run loops, a full page pauses it.
    if (a.loopRun == 0) a.runState = Paused;
}

}  // namespace

void drawCounter(HDC dc) {
    // The trailing spaces wipe any longer text drawn before.
    std::snprintf(runLoop.counterText, sizeof runLoop.counterText, "Generation: %6ld    ",
                  static_cast<long>(runLoop.generation));
    SetBkColor(dc, RGB(192, 192, 192));
    TextOut(dc, 350, 5, runLoop.counterText, static_cast<int>(std::strlen(runLoop.counterText)));
}

bool startUp(HINSTANCE instance, HINSTANCE previous, int showCommand) {
    // Only the first instance registers the classes; a later instance, with previous set, uses
    // them.
    if (previous == 0) registerClasses(instance);
    appInstance = instance;
    // One cell per pixel across the screen, so even a maximised window is covered.
    automaton.lineCapacity = static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN));
    automaton.lineWidth = automaton.lineCapacity;
    automaton.screenHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN));
    if (!allocateLines()) return false;
    // The first start line is random whatever the start-line type says, and it is copied so that
    // all four lines agree before the first paint.
    randomStartLine();
    farCopy(automaton.pageLine, automaton.startLine, lineBytes());
    farCopy(automaton.currentLine, automaton.pageLine, lineBytes());
    farCopy(automaton.shownPageLine, automaton.pageLine, lineBytes());
    // New runs then make enhanced random rules and keep this start line.
    automaton.ruleType = RuleEnhanced1;
    automaton.startLineType = StartFixed;
    automaton.loopRun = 0;
    automaton.runState = Starting;
    runLoop.generation = 0;
    // titleText must hold the rule before CreateWindow reads it.
    composeRuleTitle();
    mainWindow = CreateWindow("Stratile", titleText, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    recordRule();
    createMainToolbar();
    // Drawing starts two pixels below the toolbar, so the toolbar must exist first.
    automaton.topRow = static_cast<int16_t>(2 + toolbarClientBottom());
    automaton.drawRow = automaton.topRow;
    GetClientRect(mainWindow, &runLoop.client);
    return true;
}

bool dispatchOneMessage(bool* quit, int* exitCode) {
    MSG msg;
    // PM_REMOVE without waiting, so the loop can draw while no message is waiting.
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        *quit = true;
        *exitCode = static_cast<int>(msg.wParam);
        return true;
    }
    // The atlas has the keyboard of a dialog.
    if (!atlasWindow || !IsDialogMessage(atlasWindow, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Refreshed after every message, since any one of them may have resized the window.
    GetClientRect(mainWindow, &runLoop.client);
    return true;
}

void idlePass() {
    AutomatonState& a = automaton;
    switch (a.runState) {
    case Paused:
        return;
    case Rerun:
        // A rerun goes back to the start line, and RestartPage then redraws the page from it.
        runLoop.generation = 0;
        a.drawRow = a.topRow;
        farCopy(a.pageLine, a.startLine, lineBytes());
        a.runState = RestartPage;
        [[fallthrough]];
    case RestartPage:
        // The counter falls back by the rows drawn on this page: generation 250 with 100 rows
        // drawn gives 150, and the redrawn first row counts as 151 again.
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
    drawGeneration();
}

DWORD untilNextGeneration() {
    const int rate = generationsPerSecond(runLoop.speed);
    // A rate of 0 means no pacing, so every idle pass draws at once.
    if (rate == 0) return 0;
    // Integer milliseconds: 40 a second gives 25.
    const DWORD interval = static_cast<DWORD>(1000 / rate);
    const DWORD now = runLoop.clock();
    // The first paced call books the present moment, so its generation is due at once.
    if (!runLoop.paced) {
        runLoop.paced = true;
        runLoop.due = now;
    }
    // Signed: the clock wraps around.
    const int32_t early = static_cast<int32_t>(runLoop.due - now);
    // Woken early, the rest is returned: due at 1030 with now at 1012 gives 18.
    if (early > 0) return static_cast<DWORD>(early);
    // A late wake-up is made up by the next few; a hold-up longer than that
    // (a pause, a dialog, a busy machine) is not, so that no burst follows.
    const DWORD catchUp = std::max<DWORD>(4 * interval, 20);
    // With an interval of 25 the limit is 100: 60 ms late is made up by the following calls
    // returning 0, while 150 ms late rebooks from now.
    if (now - runLoop.due > catchUp) runLoop.due = now;
    // Booked from the due time rather than from now, so small lateness does not slow the rate.
    runLoop.due += interval;
    return 0;
}

int runMessageLoop() {
    bool quit = false;
    int exitCode = 0;
    while (!quit) {
        if (dispatchOneMessage(&quit, &exitCode)) continue;
        // Paused there is nothing to draw: sleep until something happens.
        if (automaton.runState == Paused) {
            WaitMessage();
            continue;
        }
        // Slowed, sleep until the next generation is due or a message comes.
        if (DWORD wait = untilNextGeneration()) {
            WaitMessageTimeout(wait);
            continue;
        }
        idlePass();
    }
    return exitCode;
}

void shutDown() {
    // Unlocked before they are freed; the pointers are then cleared so that nothing uses the freed
    // memory.
    GlobalUnlock(blocks.start);
    GlobalUnlock(blocks.page);
    GlobalUnlock(blocks.shown);
    LocalUnlock(blocks.current);
    LocalUnlock(blocks.next);
    GlobalFree(blocks.start);
    GlobalFree(blocks.page);
    GlobalFree(blocks.shown);
    LocalFree(blocks.current);
    LocalFree(blocks.next);
    blocks = LineBlocks{};
    automaton.startLine = automaton.pageLine = automaton.currentLine = automaton.nextLine = nullptr;
    automaton.shownPageLine = nullptr;
}

void resetProgramState() {
    // Nothing is freed here.
    resetAutomaton();
    resetProgramWide();
    resetRuleHistory();
    resetAtlasState();
    blocks = LineBlocks{};
    resetMainWindowState();
    resetRuleFileState();
    resetGaugeClass();
    resetDialogState();
    resetToolbarDrawing();
    resetBitmapExport();
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
    // A failed start-up ends the program with 0 and never enters the loop.
    if (!startUp(instance, previous, showCommand)) return 0;
    // A rule file named on the command line opens as File > Open would, once
    // the window and its toolbar are on the screen: its description, or what
    // is wrong with it, comes up over them.
    if (commandLine && *commandLine) {
        UpdateWindow(toolbarWindow);
        openRuleFile(commandLine);
    }
    int exitCode = runMessageLoop();
    shutDown();
    return exitCode;
}
