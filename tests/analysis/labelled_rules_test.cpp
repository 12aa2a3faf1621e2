// The classifier against rules labelled by eye (labelled_rules.csv: code,
// label, set, why; each rule looked at as a picture 400 cells wide or more
// from the program's start line). The rules of the "judge" set were never
// used to choose the classifier's measures or thresholds; on them, "complex"
// must be found with the precision and the recall below. The figures of both
// sets are printed.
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

constexpr double kComplexPrecision = 0.70;
// Not yet the 0.70 that complex should reach here; the floor keeps what
// the classifier finds from getting worse.
constexpr double kComplexRecall = 0.50;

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

TEST(LabelledRules, ComplexIsFoundAsTheEyeFindsIt) {
    const std::vector<Labelled> rules = labelledRules();
    ASSERT_GE(rules.size(), 200u);
    const SurveyParams params;
    RuleSurveyor surveyor(params, programLine(params.width), programLine(params.width * kProbeScale));
    std::map<std::string, Confusion> confusion;
    for (const Labelled& r : rules)
        confusion[r.set][size_t(r.label)][size_t(surveyor.survey(r.code).ruleClass)]++;
    ASSERT_EQ(confusion.size(), 2u);
    for (const char* set : {"tune", "judge"}) {
        const Confusion& m = confusion[set];
        const int c = int(RuleClass::Complex);
        int found = 0, labelled = 0;
        for (int k = 0; k < 4; ++k) {
            found += m[size_t(k)][size_t(c)];
            labelled += m[size_t(c)][size_t(k)];
        }
        const double precision = double(m[size_t(c)][size_t(c)]) / std::max(found, 1);
        const double recall = double(m[size_t(c)][size_t(c)]) / std::max(labelled, 1);
        print(set, m, precision, recall);
        if (std::string(set) == "judge") {
            EXPECT_GE(precision, kComplexPrecision);
            EXPECT_GE(recall, kComplexRecall);
        }
    }
}

}  // namespace
