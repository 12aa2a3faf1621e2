// The classifier against rules labelled by eye (labelled_rules.csv: code,
// label, set, why; each rule looked at as a picture 400 cells wide or more
// from the program's start line). The rules of the "judge" set were never
// used to choose the classifier's measures or thresholds; on them, "complex"
// must be found with the precision and the recall below. The tuning set has
// a case of its own, so that work on the classifier can run it alone.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "analysis/survey_stats.h"
#include "engine/automaton.h"

namespace {

// On the judging set "complex" must be found with a precision and a recall
// of at least 0.70 (reached: 0.73 and 0.75). On the tuning set, what the
// classifier reached less a little for the noise of changes elsewhere: a
// floor against regressions.
constexpr double kJudgePrecision = 0.70;
constexpr double kJudgeRecall = 0.70;
constexpr double kTunePrecision = 0.77;
constexpr double kTuneRecall = 0.82;

struct Labelled {
    uint32_t code;
    RuleClass label;
    std::string set;
};

std::vector<Labelled> labelledRules() {
    std::ifstream in(STRATILE_SOURCE_DIR "/tests/analysis/labelled_rules.csv");
    std::vector<Labelled> rules;
    std::string line;
    std::getline(in, line);
    const std::map<std::string, RuleClass> classes = {{"uniform", RuleClass::Uniform},
                                                      {"periodic", RuleClass::Periodic},
                                                      {"disordered", RuleClass::Disordered},
                                                      {"complex", RuleClass::Complex}};
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string code, label, set;
        std::getline(fields, code, ',');
        std::getline(fields, label, ',');
        std::getline(fields, set, ',');
        rules.push_back({uint32_t(std::stoul(code)), classes.at(label), set});
    }
    return rules;
}

// The program's random line from seed 1, as the survey draws it.
std::vector<int16_t> programLine(int width) {
    std::vector<int16_t> line(static_cast<size_t>(width));
    const AutomatonState saved = automaton;
    automaton.seed = 1;
    automaton.startLine = line.data();
    automaton.lineWidth = int16_t(width);
    randomStartLine();
    automaton = saved;
    return line;
}

using Confusion = std::array<std::array<int, 4>, 4>;  // [label][class]

void print(const char* set, const Confusion& m, double precision, double recall) {
    std::printf("%s set, rows labelled by eye, columns classified (uniform periodic disordered complex):\n", set);
    for (int l = 0; l < 4; ++l)
        std::printf("  %-10s %4d %4d %4d %4d\n", className(RuleClass(l)), m[size_t(l)][0], m[size_t(l)][1],
                    m[size_t(l)][2], m[size_t(l)][3]);
    std::printf("  complex: precision %.2f, recall %.2f\n", precision, recall);
}

struct Figures {
    double precision = 0, recall = 0;
};

// Classifies the labelled rules of one set and prints its confusion table.
Figures classifySet(const std::string& set) {
    const std::vector<Labelled> rules = labelledRules();
    const SurveyParams params;
    RuleSurveyor surveyor(params, programLine(params.width), programLine(params.width * kProbeScale));
    Confusion m{};
    int count = 0;
    for (const Labelled& r : rules) {
        if (r.set != set) continue;
        m[size_t(r.label)][size_t(surveyor.survey(r.code).ruleClass)]++;
        ++count;
    }
    EXPECT_GE(count, 100) << set;
    const size_t c = size_t(RuleClass::Complex);
    int found = 0, labelled = 0;
    for (size_t k = 0; k < 4; ++k) {
        found += m[k][c];
        labelled += m[c][k];
    }
    const Figures f{double(m[c][c]) / std::max(found, 1), double(m[c][c]) / std::max(labelled, 1)};
    print(set.c_str(), m, f.precision, f.recall);
    return f;
}

TEST(LabelledRules, TuningSetComplexIsFoundAsTheEyeFindsIt) {
    const Figures f = classifySet("tune");
    EXPECT_GE(f.precision, kTunePrecision);
    EXPECT_GE(f.recall, kTuneRecall);
}

TEST(LabelledRules, JudgingSetComplexIsFoundAsTheEyeFindsIt) {
    const Figures f = classifySet("judge");
    EXPECT_GE(f.precision, kJudgePrecision);
    EXPECT_GE(f.recall, kJudgeRecall);
}

}  // namespace
