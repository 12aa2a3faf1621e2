// The atlas's program-wide record and the pieces of its window, shared by
// the atlas's source files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "atlas/atlas_work.h"
#include "atlas/rule_index.h"
#include "engine/automaton.h"

// Child ids of the atlas window.
enum AtlasControl : int {
    IDC_RULESLABEL = 100,
    IDC_RULES,
    IDC_CLASSLABEL,
    IDC_CLASS,
    IDC_ORDERLABEL,
    IDC_ORDER,
    IDC_CODELABEL,
    IDC_CODE,
    IDC_GO,
    IDC_GRID,
    IDC_SCROLL,
    IDC_STATUS,
};
// Results wait for the window: a worker posts this.
constexpr UINT WM_ATLASREADY = WM_USER + 100;

// The look of the grid, in pixels.
constexpr int kThumbGap = 8;        // around every thumbnail and its label
constexpr int kScrollWidth = 16;
constexpr int kStripHeight = 30;    // the controls above the grid
constexpr int kScrollMax = 32767;   // the scroll bar's range at most

struct AtlasThumb {
    std::vector<uint8_t> cells;  // kThumbHeight rows of `width` states
    int width = 0;
    uint32_t lastUse = 0;
};

struct AtlasState {
    HWND grid = 0, scroll = 0, status = 0;
    // The computing: replaced by tests that need to hold it back.
    AtlasWorkFn work = doAtlasJob;
    int threads = 0;  // 0: one per core

    std::unique_ptr<RuleIndex> index;
    std::unique_ptr<AtlasListing> listing;
    std::unique_ptr<AtlasWorkers> workers;
    AtlasFilter filter;
    std::shared_ptr<const StartCells> start;
    ColourTable colours{};
    std::map<uint32_t, AtlasThumb> cache;  // the page's thumbnails and a few more
    uint32_t useClock = 0;

    uint32_t place = 0;           // where the page begins in the list
    std::vector<uint32_t> page;   // the rules shown
    bool pageComplete = false;    // false while rules before its end are unknown
    int focus = 0;                // the slot with the focus
    int columns = 1, rows = 1;
    int labelHeight = 16;
    // A move that waits for rules to be scanned.
    bool moveWaiting = false;
    int waitingSteps = 0;
    int waitingFocus = 0;
    uint32_t waitingPosition = 0;  // the first unknown rule in its way
    bool wasScanned = false;       // every rule of the set known at the last look
    int64_t rankedKnown = -1;      // rules known when the list was last ranked; -1: never
};
extern AtlasState atlasState;

int pageSize();
// Slot i's thumbnail in the grid's client area.
RECT slotRect(int slot);
// What the grid shows again: the page, the rules it needs and the status.
void refreshAtlas(bool reRank);
// Results the workers left.
void takeAtlasResults();
// A move of the page by `steps` rules, the focus then on `focus`.
void moveAtlasPage(int steps, int focus);
// The place a list's last page starts at.
void showAtlasEnd();
void showAtlasPlace(uint32_t place, int focus);
void takeFocusedRule(bool closeAfter);
const AtlasThumb* atlasThumb(uint32_t code);
void paintAtlasGrid(HWND grid, HDC dc);
// Rows, columns and the scroll bar for the grid's size.
void layoutAtlasGrid();
