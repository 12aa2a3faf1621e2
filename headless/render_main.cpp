// stratile-render: pictures of four-state totalistic rules, without a display.
#include <iostream>
#include <string>
#include <vector>

#include "headless/render_cli.h"
#include "headless/standard_output.h"

int main(int argc, char** argv) {
    prepareForOutput();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return endWithStandardOutput("stratile-render", renderCommand(args, std::cout, std::cerr));
}
