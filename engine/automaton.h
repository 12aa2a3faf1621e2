// The automaton model: the one program-wide record, the generation step and
// the program's own pseudo-random generator.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using RuleTable = std::array<int16_t, 10>;     // entry s: next state for neighbourhood sum s
using ColourTable = std::array<uint32_t, 4>;   // COLORREF 0x00BBGGRR per state
using CellLine = int16_t*;                     // cells 0..3, one per screen column

// The sixteen colours the user picks from, COLORREF layout.
extern const uint32_t PaletteTable[16];

enum RunState : int16_t { Starting = 0, Running = 1, Rerun = 2, NewRun = 3, Paused = 4, RestartPage = 5 };
enum RuleType : int16_t {
    RuleFixed = 1,
    RuleManual = 2,
    RuleRandom1 = 3,
    RuleRandom2 = 4,
    RuleEnhanced1 = 5,
    RuleEnhanced2 = 6
};
enum StartLineType : int16_t { StartFixed = 1, StartManual = 2, StartRandom1 = 3, StartRandom2 = 4 };

// Every cell and every rule entry stays within 0..3, and 2 <= lineWidth <=
// lineCapacity: the step indexes the rule table with the sum of three cells
// and the drawing indexes the colours with a cell, both unchecked.
struct AutomatonState {
    RuleTable ruleTable{0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    ColourTable colourTable{0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF};  // black, blue, magenta, white
    int16_t lineCapacity = 0, lineWidth = 0, screenHeight = 0;
    CellLine startLine = nullptr, pageLine = nullptr, currentLine = nullptr, nextLine = nullptr;
    // The top line of the page whose rows the window shows. It is pageLine
    // but for the moment after a page has filled, when pageLine already holds
    // the following page's first line, and for a page restart not yet drawn.
    CellLine shownPageLine = nullptr;
    int16_t ruleType = RuleEnhanced1, startLineType = StartFixed;
    int16_t drawUpwards = 0, loopRun = 0, skipTopRows = 0, zoomMode = 0, timeSeeded = 0;
    int16_t runState = Starting, drawRow = 0, topRow = 0;
    uint32_t seed = 1;  // state of nextRandom
};

extern AutomatonState automaton;

// Back to the initial values. The line pointers become null; the memory they
// pointed to stays with whoever allocated it.
void resetAutomaton();

// Next generation of currentLine (lineWidth cells, a ring) by ruleTable; the
// result ends up in both currentLine and nextLine. Allocates nothing.
void stepGeneration();

// The rule as ten digit characters, in one static buffer that the next call
// overwrites.
const char* ruleDigits(const RuleTable& rule);

// Byte copy in ascending order; a null pointer copies nothing, a negative
// count is taken as 0. Not meant for overlapping ranges.
void farCopy(void* dest, const void* src, int16_t count);

// The program's own generator, so that a sequence is the same everywhere:
// seed = seed * 1103515245 + 12345, result bits 16..30 of the seed (0..32767).
int16_t nextRandom();
void seedRandom(uint16_t seed);
// Seeds from the low 16 bits of the calendar time and sets timeSeeded.
void seedFromClock();

// Random states (nextRandom() % 4) into the rule table, entries in order; an
// enhanced rule keeps entry 0 at 0 (a quiet neighbourhood stays quiet) and
// draws only entries 1..9.
void randomRule(bool enhanced);
// Random states into cells 0..lineWidth-1 of startLine, in order.
void randomStartLine();
// `count` cells as randomStartLine draws them, from a generator of their own
// at `seed` (1: the start-up line); the program's generator is not touched,
// so any thread may call it.
std::vector<int16_t> randomCells(int count, uint32_t seed);
