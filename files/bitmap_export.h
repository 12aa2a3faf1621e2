// The File menu's Bitmap command: the pattern regrown from the top line of
// the page on the screen for the height of the screen, written as a four-bit
// bitmap file while a progress window shows the row reached.
#pragma once

#include "files/format/output_file.h"
#include "platform/win16.h"

// The path the save dialog returned for the last export.
extern char bitmapFileName[256];

// Command 25: asks for a file name (and whether to replace a file of that
// name), writes the bitmap (or a PNG, by the name) under the hourglass and
// has the run start again from its first line.
void bitmapCommand();

// Writes the bitmap to `file` with a progress window and puts the file in
// place. 1 when the whole bitmap was written; 0 after a failure, which it
// reports once the progress window is gone (the file it would replace is
// then as it was), and for no file at all (then nothing happens).
WORD writeBitmap(OutputFile* file);

// The header and rows alone, with the progress shown in `progress` when it
// is not 0. False when a write failed; nothing is reported.
bool writeBitmapRows(ByteSink& out, HWND progress);

// The same picture as an indexed PNG, two bits a pixel with the four state
// colours: what the command writes for a name ending in ".png" (any case).
WORD writePng(OutputFile* file);
bool writePngRows(ByteSink& out, HWND progress);

// The export's program-wide values back to their start-up values.
void resetBitmapExport();
