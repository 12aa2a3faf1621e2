#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerIcons();
void registerToolbarStrip();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerIcons();
    registerToolbarStrip();
}
