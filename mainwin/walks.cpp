/*
 * Walks through rule space: each command works out a new rule table and hands it to takeRule.
 * findInterestingRule draws random rules into automaton.ruleTable to survey them and puts the
 * table back afterwards, so only takeRule changes the current rule. Back and Forward leave the
 * work to stepRuleHistory.
 */
#include "mainwin/walks.h"

#include "analysis/survey_defaults.h"
#include "engine/rule_code.h"
#include "program/program.h"
#include "program/rule_history.h"

void stepRuleCommand(int step) {
    // Adding kRuleCodeCount keeps the unsigned sum from going below zero: code 0 with step -1
    // gives 1048575.
    const uint32_t code = (codeFromRule(automaton.ruleTable) + kRuleCodeCount + static_cast<uint32_t>(step)) %
                          kRuleCodeCount;
    takeRule(ruleFromCode(code));
}

void mutateRuleCommand() {
    const bool enhanced = automaton.ruleType == RuleEnhanced1 || automaton.ruleType == RuleEnhanced2;
    RuleTable rule = automaton.ruleTable;
    // Enhanced types draw entries 1..9, the others 0..9.
    const int entry = enhanced ? 1 + nextRandom() % 9 : nextRandom() % 10;
    int16_t& value = rule[static_cast<size_t>(entry)];
    // Adding 1 to 3 modulo 4 always gives another value, e.g. 2 with a draw of 2 gives (2 + 1 + 2)
    // % 4 = 1.
    value = static_cast<int16_t>((value + 1 + nextRandom() % 3) % 4);
    takeRule(rule);
}

InterestingFind findInterestingRule(int tries) {
    RuleSurveyor surveyor = defaultSurveyor();
    const RuleTable saved = automaton.ruleTable;
    InterestingFind found;
    // Below any activity of zero or more, so the first such rule is kept.
    double mostActive = -1;
    for (int t = 1; t <= tries; ++t) {
        // randomRule writes into automaton.ruleTable, which is why the table was saved.
        randomRule(true);
        const RuleStats stats = surveyor.survey(codeFromRule(automaton.ruleTable));
        found.tries = t;
        if (stats.ruleClass == RuleClass::Complex) {
            found.rule = automaton.ruleTable;
            found.complex = true;
            break;
        }
        // Strictly greater, so of equal activities the earliest rule stays.
        if (stats.activity > mostActive) {
            mostActive = stats.activity;
            found.rule = automaton.ruleTable;
        }
    }
    // The search leaves the current rule as it was; only the caller's takeRule changes it.
    automaton.ruleTable = saved;
    return found;
}

void interestingRuleCommand() {
    // The wait cursor shows during the search, which runs without handling messages.
    const HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    const InterestingFind found = findInterestingRule(kInterestingTries);
    SetCursor(before);
    takeRule(found.rule);
    if (!found.complex)
        MessageBox(GetFocus(),
                   "None of 2000 random rules was complex; the most active of them is taken instead.", "Stratile",
                   MB_OK | MB_ICONEXCLAMATION);
}

void historyCommand(int direction) {
    // False from stepRuleHistory means no rule that way.
    if (!stepRuleHistory(direction)) MessageBeep(0);
}
