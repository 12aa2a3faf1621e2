// The File menu's Bitmap command: the pattern regrown from the top line of
// the page on the screen for the height of the screen, written as a four-bit
// bitmap file while a progress window shows the row reached.
#pragma once

#include "platform/win16.h"

// The path the save dialog returned for the last export.
extern char bitmapFileName[256];

// The file calls the export makes: the platform's, unless a test puts
// failing ones in their place.
struct BitmapFileCalls {
    UINT (*write)(HFILE file, const void* buffer, UINT count) = _lwrite;
    LONG (*seek)(HFILE file, LONG offset, int origin) = _llseek;
};
extern BitmapFileCalls bitmapFileCalls;

// Command 25: asks for a file name (and whether to replace a file of that
// name), writes the bitmap (or a PNG, by the name) under the hourglass and
// has the run start again from its first line.
void bitmapCommand();

// Writes the bitmap to `file` with a progress window and closes the file.
// 1 when the whole bitmap was written; 0 after a failure, which it reports,
// and for the invalid handle (then nothing happens).
WORD writeBitmap(HFILE file);

// The header and rows alone, with the progress shown in `progress` when it
// is not 0. Leaves the file open; reports a failure and returns 0.
WORD writeBitmapRows(HFILE file, HWND progress);

// The same picture as an indexed PNG, two bits a pixel with the four state
// colours: what the command writes for a name ending in ".png" (any case).
WORD writePng(HFILE file);
WORD writePngRows(HFILE file, HWND progress);

// The export's program-wide values back to their start-up values.
void resetBitmapExport();
