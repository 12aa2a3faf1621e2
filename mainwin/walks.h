// Walks through rule space from the Control menu, and Back and Forward
// through the rules visited. Each new rule is taken as the Rule code
// dialog's OK takes one.
#pragma once

#include "engine/automaton.h"
#include "platform/win16.h"

// Next rule (+1) and Previous rule (-1): the code plus or minus one, round
// from 1048575 to 0 and back.
void stepRuleCommand(int step);
// One entry, drawn from the program's generator, set to another of its three
// values; under the enhanced rule types entry 0 is never the one.
void mutateRuleCommand();
// Enhanced random rules from the program's generator until the survey's
// classifier calls one complex; after kInterestingTries without one, the
// most active of them, and a message says so.
void interestingRuleCommand();
// Back (-1) and Forward (+1); a beep where there is nothing.
void historyCommand(int direction);

constexpr int kInterestingTries = 2000;
struct InterestingFind {
    RuleTable rule{};
    bool complex = false;  // else the most active rule of all tried
    int tries = 0;         // rules drawn
};
// The search alone: draws up to `tries` rules as the Enhanced1 rule type
// draws them, leaving the rule table as it was.
InterestingFind findInterestingRule(int tries);
