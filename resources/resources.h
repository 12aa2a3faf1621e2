// The program's resources: the menu, the dialog templates and the icons.
#pragma once

// Registers them with the platform; done once before WinMain runs.
void registerProgramResources();
