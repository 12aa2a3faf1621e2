// STRATILE: grows and shows one-dimensional cellular automata.
#include <cstdio>
#include <cstdlib>

#include "engine/winmain.h"
#include "platform/qt/application.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "STRATILE needs a display. Without one, run it under a virtual X server:\n"
                     "  xvfb-run -s '-screen 0 1280x1024x24' %s\n",
                     argv[0]);
        return 1;
    }
    plat::qt::Application application(argc, argv);
    registerProgramResources();
    return WinMain(1, 0, "", SW_SHOWNORMAL);
}
