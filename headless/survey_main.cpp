// stratile-survey: statistics of many four-state totalistic rules, without a display.
#include <iostream>
#include <string>
#include <vector>

#include "headless/standard_output.h"
#include "headless/survey_cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    prepareForOutput();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return endWithStandardOutput("stratile-survey", surveyCommand(args, std::cout, std::cerr));
}
