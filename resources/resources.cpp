/*
 * Registers each of the program's resources with the platform by calling every registration
 * function once, in turn.
 */
#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerSettingsDialogs();
void registerDescDialog();
void registerZoomDialog();
void registerIcons();
void registerToolbarStrip();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerSettingsDialogs();
    registerDescDialog();
    registerZoomDialog();
    registerIcons();
    registerToolbarStrip();
}
