// Rule files: the File menu's New, Open, Save and Save As, the reader and
// writer over open files, and the description dialog.
#pragma once

#include <string>

#include "files/format/output_file.h"
#include "platform/win16.h"

// The current rule file's description, zero-terminated; the dialog edits it.
extern char ruleDescription[256];

void newFileCommand();
void openFileCommand();
// What Open does once a file is chosen; also for a file named at start-up.
void openRuleFile(const char* path);
void saveFileCommand();
void saveAsFileCommand();

// Reads a rule file from `file` and closes it. Nothing changes unless its
// fields are sound: then its description goes to `description` (256 bytes)
// and the rest to the automaton, a line wider than the line buffers being
// cut to them (the user is told). A file that is not sound is reported in a
// message box that names it (`name`). Returns 1 when the file was read, 0
// otherwise.
BOOL readRuleFile(HFILE file, char* description, const char* name);

// Writes the automaton's rule file with `description` to `file` and puts it
// in place. False when it could not be written whole, and then the file it
// replaces is as it was; `failure` says why.
bool writeRuleFile(OutputFile& file, const char* description, std::string* failure);

BOOL DescRuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The values of the rule file commands back to their start-up values; the
// dialog's part of them is reset by the second.
void resetRuleFileState();
void resetDescriptionDialog();
