/*
 * Keeps rule codes with a cursor on the one in use. recordRule adds the current rule after the
 * cursor, and stepRuleHistory moves the cursor and applies that entry's rule. Both finish by
 * refreshing Back and Forward in the menu.
 */
#include "program/rule_history.h"

#include "engine/rule_code.h"
#include "program/program.h"
#include "resources/commands.h"

RuleHistory ruleHistory;

namespace {

void useRule(const RuleTable& rule) {
    automaton.ruleTable = rule;
    setTitleRuleOnly();
    automaton.runState = Rerun;
}

}  // namespace

void recordRule() {
    RuleHistory& h = ruleHistory;
    const uint32_t code = codeFromRule(automaton.ruleTable);
    // Recording the rule that is already in use adds nothing, so repeated calls are harmless.
    if (!h.codes.empty() && h.codes[h.at] == code) return;
    // Drops what lay ahead of the cursor. With [A,B,C] and the cursor on A after two Backs,
    // recording D leaves [A,D].
    if (!h.codes.empty()) h.codes.resize(h.at + 1);
    h.codes.push_back(code);
    // Past 1000 entries the oldest goes. The cursor is then set to the newest entry either way.
    if (h.codes.size() > kRuleHistoryLength) h.codes.erase(h.codes.begin());
    h.at = h.codes.size() - 1;
    showHistoryState();
}

void takeRule(const RuleTable& rule) {
    useRule(rule);
    recordRule();
}

bool stepRuleHistory(int direction) {
    RuleHistory& h = ruleHistory;
    // At either end, or when empty, the cursor and the rule stay as they are.
    if (h.codes.empty() || (direction < 0 && h.at == 0) || (direction > 0 && h.at + 1 >= h.codes.size())) return false;
    h.at = direction < 0 ? h.at - 1 : h.at + 1;
    useRule(ruleFromCode(h.codes[h.at]));
    showHistoryState();
    return true;
}

void showHistoryState() {
    const RuleHistory& h = ruleHistory;
    HMENU menu = GetMenu(mainWindow);
    EnableMenuItem(menu, CM_BACK, MF_BYCOMMAND | (h.at > 0 ? MF_ENABLED : MF_GRAYED));
    // With an empty history both items are greyed, since 0 + 1 < 0 is false.
    EnableMenuItem(menu, CM_FORWARD, MF_BYCOMMAND | (h.at + 1 < h.codes.size() ? MF_ENABLED : MF_GRAYED));
}

void resetRuleHistory() { ruleHistory = RuleHistory{}; }
