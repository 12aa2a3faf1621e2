// stratile-render: pictures of rules without a window.
#pragma once

#include <ostream>
#include <span>
#include <string>

// Runs the program with its arguments (without the program name); the exit
// status: 0 done, 1 a file failed, 2 bad arguments.
int renderCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
