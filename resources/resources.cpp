#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerDescDialog();
void registerZoomDialog();
void registerIcons();
void registerToolbarStrip();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerDescDialog();
    registerZoomDialog();
    registerIcons();
    registerToolbarStrip();
}
