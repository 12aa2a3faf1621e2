// The program's resources: the menu, the dialog templates, the icons and the
// toolbar's image strip.
#pragma once

// Registers them with the platform; done once before WinMain runs.
void registerProgramResources();
