#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerDescDialog();
void registerIcons();
void registerToolbarStrip();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerDescDialog();
    registerIcons();
    registerToolbarStrip();
}
