// STRATILE: grows and shows one-dimensional cellular automata.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/winmain.h"
#include "files/format/output_file.h"
#include "platform/qt/application.h"
#include "resources/resources.h"

namespace {

constexpr const char* kUsage =
    "Usage: %s [FILE.RUL]\n"
    "Grows and shows one-dimensional cellular automata.\n"
    "\n"
    "  FILE.RUL    open this rule file at start-up, as File > Open would\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Help > Contents in the program explains the rest.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(kUsage, argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("STRATILE 1.00\n");
            return 0;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "STRATILE needs a display. Without one, run it under a virtual X server:\n"
                     "  xvfb-run -s '-screen 0 1280x1024x24' %s\n",
                     argv[0]);
        return 1;
    }
    // Qt takes its own options (-platform, -display ...) out of the list.
    plat::qt::Application application(argc, argv);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", argv[0],
                     argc > 2 ? "give at most one rule file" : "unknown option", argv[0]);
        return 2;
    }
    registerProgramResources();
    // A kill leaves no temporary file behind; a file-size limit fails a save
    // with a message instead of ending the program with the user's work.
    removeTemporariesOnSignals();
    std::signal(SIGXFSZ, SIG_IGN);
    return WinMain(1, 0, argc == 2 ? argv[1] : "", SW_SHOWNORMAL);
}
