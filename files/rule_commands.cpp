// The File menu's rule file commands: New, Open, Save and Save As.
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/automaton.h"
#include "files/format/file_bytes.h"
#include "files/rule_files.h"
#include "program/program.h"
#include "program/rule_history.h"

// Holds the description read from or written to a rule file. Its 256 bytes, zero byte included,
// match kRuleDescriptionBuffer in rule_file.h.
char ruleDescription[256] = "";

namespace {

// Pairs of display name and pattern, each ended by a zero byte. The string's own terminator ends
// the list, as the common dialogs require.
const char kRuleFilter[] = "Rule files (*.RUL)\0*.RUL\0All files (*.*)\0*.*\0";

// Shared by Open and Save As; the caller's flags decide which check the dialog makes.
OPENFILENAME ruleFileDialog(char* path, DWORD size, DWORD flags) {
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = mainWindow;
    ofn.lpstrFilter = kRuleFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = size;
    ofn.lpstrDefExt = "RUL";
    ofn.Flags = flags;
    return ofn;
}

void warn(const std::string& text) { MessageBox(GetFocus(), text.c_str(), "Stratile", MB_OK | MB_ICONEXCLAMATION); }

// A path, or the system's reason for a failure, as text for a message.
std::string shown(const char* system) {
    // Makes room for the text and its zero byte, then cuts the result to the length SystemToAnsi
    // returns.
    std::string text(std::strlen(system) + 1, '\0');
    text.resize(static_cast<size_t>(SystemToAnsi(system, text.data(), static_cast<int>(text.size()))));
    return text;
}

void reportSaveFailure(const std::string& why) {
    warn("The rule file " + shown(ruleFileName) + " could not be saved: " + shown(why.c_str()) +
         ". Any file of that name is left as it was.");
}

// Complete or nothing: a failed save leaves the old file whole.
void writeCurrentFile() {
    OutputFile file;
    if (!file.open(ruleFileName, {.waitForReader = false})) {
        reportSaveFailure(file.reason());
        return;
    }
    std::string failure;
    if (!writeRuleFile(file, ruleDescription, &failure)) reportSaveFailure(failure);
}

void saveSteps() {
    // Opening for reading only tests whether a file of that name exists, and the handle is closed
    // at once.
    const HFILE existing = _lopen(ruleFileName, OF_READ);
    if (existing != HFILE_ERROR) {
        _lclose(existing);
        if (MessageBox(GetFocus(), "Rule file exists already, replace?", "Stratile", MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            return;
    }
    // The dialog edits ruleDescription in place. Any result other than 1 stops the save before the
    // file is touched.
    if (DialogBoxParam(appInstance, "DescDlg", mainWindow, DescRuleDlgProc, reinterpret_cast<LPARAM>(ruleDescription)) !=
        1) {
        reportSaveFailure("the description dialog could not be shown");
        return;
    }
    writeCurrentFile();
}

}  // namespace

void newFileCommand() {
    // Only the name is cleared; the rule, the colours and the description stay.
    ruleFileName[0] = 0;
    setTitleRuleOnly();
}

void openFileCommand() {
    char path[256] = "";
    OPENFILENAME ofn = ruleFileDialog(path, sizeof path, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (!GetOpenFileName(&ofn)) return;
    openRuleFile(path);
}

void openRuleFile(const char* path) {
    // This check keeps the strcpy below within ruleFileName.
    if (std::strlen(path) >= sizeof ruleFileName) {
        warn("The file name " + shown(path) + " is longer than the " + std::to_string(sizeof ruleFileName - 1) +
             " characters a rule file's name may have.");
        return;
    }
    // Only a regular file is opened: a FIFO or device would keep the
    // program waiting for bytes that may never come.
    if (const auto kind = notARegularFile(path)) {
        warn("The file " + shown(path) + " cannot be opened: " + *kind + ".");
        return;
    }
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) {
        warn("The file " + shown(path) + " cannot be opened: " + shown(std::strerror(errno)) + ".");
        return;
    }
    // On a failed read, the current name and title are left unchanged.
    if (!readRuleFile(file, ruleDescription, path)) return;
    // The name is taken only after a successful read.
    std::strcpy(ruleFileName, path);
    MessageBox(GetFocus(), ruleDescription, "Rule File Description", MB_OK | MB_ICONINFORMATION);
    setTitleWithFile();
    showOptionChecks();
    automaton.runState = Rerun;
    recordRule();
}

void saveFileCommand() {
    // With no current name, Save goes through Save As to get one.
    if (!ruleFileName[0]) {
        saveAsFileCommand();
        return;
    }
    saveSteps();
}

void saveAsFileCommand() {
    char path[256] = "";
    OPENFILENAME ofn = ruleFileDialog(path, sizeof path, OFN_CREATEPROMPT | OFN_HIDEREADONLY);
    if (!GetSaveFileName(&ofn)) return;
    // Before the replace question: a declined name stays the current one.
    std::memcpy(ruleFileName, path, sizeof ruleFileName);
    saveSteps();
}

void resetRuleFileState() {
    ruleDescription[0] = 0;
    resetDescriptionDialog();
}
