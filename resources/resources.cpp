#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerSettingsDialogs();
void registerIcons();
void registerToolbarStrip();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerSettingsDialogs();
    registerIcons();
    registerToolbarStrip();
}
