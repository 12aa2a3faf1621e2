#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerSettingsDialogs();
void registerDescDialog();
void registerIcons();
void registerToolbarStrip();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerSettingsDialogs();
    registerDescDialog();
    registerIcons();
    registerToolbarStrip();
}
