/*
 * Begins a run afresh: the counter goes to 0, drawing goes back to the page's top row, and a rule
 * is made according to the rule type. The title and rule history follow, then a start line chosen
 * by its type. That start line is copied to the page line and on to the current line, and the
 * state becomes Running so the idle passes draw and step it.
 */
#include "app/newrun.h"

#include "atlas/atlas.h"
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "program/program.h"
#include "program/rule_history.h"

void newRun() {
    AutomatonState& a = automaton;
    runLoop.generation = 0;
    a.drawRow = a.topRow;
    switch (a.ruleType) {
    case RuleFixed: break;
    case RuleManual: manualRuleDialog(); break;
    case RuleRandom1: randomRule(false); break;
    case RuleRandom2:
        // The Random2 types reseed from the clock first, while the Random1 types go on from the
        // generator's present state.
        seedFromClock();
        randomRule(false);
        break;
    case RuleEnhanced1: randomRule(true); break;
    case RuleEnhanced2:
        seedFromClock();
        randomRule(true);
        break;
    default: break;
    }
    setTitleRuleOnly();
    recordRule();
    switch (a.startLineType) {
    case StartFixed: break;
    case StartManual: {
        RECT client;
        GetClientRect(mainWindow, &client);
        manualStartLineDialog(client.right);
        break;
    }
    case StartRandom1: randomStartLine(); break;
    case StartRandom2:
        seedFromClock();
        randomStartLine();
        break;
    default: break;
    }
    int16_t bytes = static_cast<int16_t>(2 * a.lineWidth);
    farCopy(a.pageLine, a.startLine, bytes);
    farCopy(a.currentLine, a.pageLine, bytes);
    a.runState = Running;
    atlasSeesChanges();
}
