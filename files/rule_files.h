// Rule files: the File menu's New, Open, Save and Save As, the reader and
// writer over open files, and the description dialog.
#pragma once

#include <string>

#include "platform/win16.h"

// The current rule file's description, zero-terminated; the dialog edits it.
extern char ruleDescription[256];

// The most bytes a rule file can have: the fixed fields, the longest
// description the reader takes and the widest line.
constexpr UINT kRuleFileMaxBytes = 33 + 256 + 32767;

void newFileCommand();
void openFileCommand();
// What Open does once a file is chosen; also for a file named at start-up.
void openRuleFile(const char* path);
void saveFileCommand();
void saveAsFileCommand();

// Reads a whole rule file from `file` and closes it. Nothing changes unless
// the whole file is sound: then its description goes to `description` (256
// bytes) and the rest to the automaton, a line wider than the line buffers
// being cut to them (the user is told). A file that is not sound is reported
// in a message box. Returns 1 when the file was read, 0 otherwise.
BOOL readRuleFile(HFILE file, char* description);

// Writes the automaton's rule file with `description` to `file` and closes
// it. False when a byte could not be written or the file not be closed;
// `failure` then says why.
bool writeRuleFile(HFILE file, const char* description, std::string* failure);

BOOL DescRuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The values of the rule file commands back to their start-up values; the
// dialog's part of them is reset by the second.
void resetRuleFileState();
void resetDescriptionDialog();
