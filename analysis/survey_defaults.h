// What stratile-survey grows every rule from when it is given no options, so
// that the window's classes and measures are the survey's: its default
// parameters, the line the program's generator draws from seed 1 at their
// width, and the probe's line from the same seed.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/survey_stats.h"
#include "engine/automaton.h"

inline std::vector<int16_t> defaultSurveyStartLine() { return randomCells(SurveyParams{}.width, 1); }
inline std::vector<int16_t> defaultSurveyProbeLine() { return randomCells(SurveyParams{}.width * kProbeScale, 1); }
inline RuleSurveyor defaultSurveyor() {
    return RuleSurveyor(SurveyParams{}, defaultSurveyStartLine(), defaultSurveyProbeLine());
}
