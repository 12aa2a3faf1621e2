// stratile-survey: statistics for a range of rules, to find the interesting ones.
#pragma once

#include <ostream>
#include <span>
#include <string>

// Runs the program with its arguments (without the program name); the CSV
// goes to `out` unless -o names a file. Exit status: 0 done, 1 a file
// failed, 2 bad arguments.
int surveyCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
