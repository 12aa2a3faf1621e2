#include "resources/resources.h"

void registerMainMenu();
void registerAboutBox();
void registerIcons();

void registerProgramResources() {
    registerMainMenu();
    registerAboutBox();
    registerIcons();
}
