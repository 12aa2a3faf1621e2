/*
 * Defines the program-wide automaton record and the sixteen-entry palette, steps one generation,
 * and runs the program's own linear congruential generator, whose state lives in automaton.seed.
 * nextRandom advances that seed, so randomRule and randomStartLine draw from one shared sequence,
 * and the order of their calls decides which values each gets. seedRandom or seedFromClock
 * restarts the sequence. randomCells repeats the same arithmetic on a local seed and leaves the
 * shared one alone.
 */
#include "engine/automaton.h"

#include <cstring>
#include <ctime>

#include "engine/step_kernel.h"

const uint32_t PaletteTable[16] = {
    0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    0xC0C0C0, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
};

AutomatonState automaton;

void resetAutomaton() { automaton = AutomatonState{}; }

void stepGeneration() {
    const int width = automaton.lineWidth;
    int16_t* current = automaton.currentLine;
    int16_t* next = automaton.nextLine;
    // A ring needs two cells; without lines there is nothing to step.
    if (width < 2 || current == nullptr || next == nullptr) return;
    // The kernel writes every one of the width cells of next, so the usual
    // "copy current into next first" would only be overwritten.
    stepLine(current, next, width, automaton.ruleTable.data());
    // Copying next back lets the caller always read the new generation from currentLine, while
    // next holds the same cells.
    std::memcpy(current, next, static_cast<size_t>(width) * sizeof(int16_t));
}

const char* ruleDigits(const RuleTable& rule) {
    static char digits[11];
    // Only the low byte of an entry is used, so entries 0..3 come out as the characters '0' to
    // '3'.
    for (int i = 0; i < 10; ++i) digits[i] = static_cast<char>('0' + (rule[i] & 0xFF));
    digits[10] = '\0';
    return digits;
}

void farCopy(void* dest, const void* src, int16_t count) {
    if (dest == nullptr || src == nullptr || count <= 0) return;
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    for (int16_t i = 0; i < count; ++i) d[i] = s[i];
}

int16_t nextRandom() {
    automaton.seed = automaton.seed * 1103515245u + 12345u;
    // The arithmetic wraps modulo 2^32. For example, seed 1 becomes 1103527590, bits 16..30 give
    // 16838, and randomState then yields 16838 % 4 = 2.
    return static_cast<int16_t>((automaton.seed >> 16) & 0x7FFF);
}

void seedRandom(uint16_t seed) { automaton.seed = seed; }

void seedFromClock() {
    // Only 16 bits of the clock are kept, so a clock seed starts one of at most 65536 sequences.
    seedRandom(static_cast<uint16_t>(static_cast<uint64_t>(std::time(nullptr)) & 0xFFFF));
    automaton.timeSeeded = 1;
}

static int16_t randomState() { return static_cast<int16_t>(nextRandom() % 4); }

void randomRule(bool enhanced) {
    int first = 0;
    if (enhanced) {
        // Entry 0 is set without drawing, so an enhanced rule uses nine random values and a plain
        // one uses ten.
        automaton.ruleTable[0] = 0;
        first = 1;
    }
    for (int i = first; i < 10; ++i) automaton.ruleTable[i] = randomState();
}

std::vector<int16_t> randomCells(int count, uint32_t seed) {
    std::vector<int16_t> cells(static_cast<size_t>(count > 0 ? count : 0));
    for (int16_t& cell : cells) {
        seed = seed * 1103515245u + 12345u;
        // This is the same step and bit selection as nextRandom, so seed 1 reproduces the start-up
        // line.
        cell = static_cast<int16_t>(((seed >> 16) & 0x7FFF) % 4);
    }
    return cells;
}

void randomStartLine() {
    int16_t* line = automaton.startLine;
    if (line == nullptr) return;
    for (int i = 0; i < automaton.lineWidth; ++i) line[i] = randomState();
}
