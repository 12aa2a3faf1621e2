#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerDescDialog();
void registerIcons();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerDescDialog();
    registerIcons();
}
