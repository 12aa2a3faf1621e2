// stratile-render: pictures of four-state totalistic rules, without a display.
#include <iostream>
#include <string>
#include <vector>

#include "headless/render_cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return renderCommand(args, std::cout, std::cerr);
}
