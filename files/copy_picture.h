// File > Copy picture: the picture the export writes, put on the clipboard.
#pragma once

// The page on the screen regrown for the screen's size, as a four-colour bitmap on
// the clipboard. The run goes on where it was; a failure is reported.
void copyPictureCommand();
