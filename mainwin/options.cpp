// Option toggles and the piece presets.
#include <cstring>

#include "engine/automaton.h"
#include "mainwin/mainproc.h"
#include "program/program.h"
#include "program/rule_history.h"
#include "resources/commands.h"

namespace {

// Row k belongs to the command id CM_RIVERS + k, as does row k of PresetColours, so the rows must
// keep the order of the ids.
const RuleTable PresetRules[8] = {
    {0, 1, 1, 0, 2, 1, 3, 2, 2, 3},  // Rivers
    {1, 2, 3, 2, 0, 3, 2, 0, 0, 3},  // Filigree
    {0, 2, 3, 1, 1, 2, 3, 0, 0, 3},  // Dendrites
    {0, 3, 1, 3, 1, 0, 2, 3, 1, 3},  // Xmas trees
    {0, 1, 3, 1, 0, 1, 0, 2, 0, 1},  // Necklaces
    {0, 3, 0, 3, 0, 3, 2, 2, 2, 0},  // Fault Lines
    {0, 1, 2, 0, 1, 3, 3, 2, 3, 0},  // Big triangle
    {0, 2, 2, 3, 0, 1, 0, 0, 3, 3},  // Tendrils
};

// Indexes into PaletteTable for states 0..3.
const int16_t PresetColours[8][4] = {
    {1, 1, 2, 2}, {1, 2, 0, 7}, {2, 4, 7, 6}, {7, 7, 7, 0},
    {0, 1, 4, 7}, {0, 1, 4, 7}, {0, 1, 4, 7}, {0, 1, 5, 7},
};

}  // namespace

void toggleOption(int16_t* flag, UINT id) {
    HMENU menu = GetMenu(mainWindow);
    *flag = *flag == 0 ? 1 : 0;
    // The check mark follows the new value.
    CheckMenuItem(menu, id, MF_BYCOMMAND | (*flag ? MF_CHECKED : MF_UNCHECKED));
}

void pieceCommand(UINT id) {
    AutomatonState& a = automaton;
    // 0 for CM_RIVERS up to 7 for CM_TENDRILS.
    int k = static_cast<int>(id) - CM_RIVERS;
    if (id == CM_BIGTRIANGLE) {
        // Two bytes per cell over the whole capacity; then one cell at the client's middle, e.g. a
        // 640-pixel-wide client sets cell 320.
        std::memset(a.startLine, 0, 2u * static_cast<size_t>(a.lineCapacity));
        RECT client;
        GetClientRect(mainWindow, &client);
        int middle = client.right / 2;
        // A window wider than the screen must not reach past the line.
        if (middle < a.lineCapacity) a.startLine[middle] = 1;
    }
    a.ruleTable = PresetRules[k];
    // Each state's colour is looked up through the preset's palette indexes.
    for (int s = 0; s < 4; ++s) a.colourTable[static_cast<size_t>(s)] = PaletteTable[PresetColours[k][s]];
    // Big triangle keeps its single-cell line; every other preset gets a random one.
    if (id != CM_BIGTRIANGLE) randomStartLine();
    a.ruleType = RuleFixed;
    a.startLineType = StartRandom1;
    a.runState = Rerun;
    a.loopRun = 0;
    // Only Xmas trees and Fault lines draw upwards; showOptionChecks then brings the menu marks in
    // line with this and loopRun.
    a.drawUpwards = (id == CM_XMASTREES || id == CM_FAULTLINES) ? 1 : 0;
    showOptionChecks();
    setTitlePreset();
    // Recorded after the title is set, with the preset's rule now current.
    recordRule();
}

