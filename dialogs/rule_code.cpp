// The rule code dialog: the rule by its ten digits and by its code, and a
// new rule entered either way.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "engine/rule_code.h"
#include "program/program.h"
#include "program/rule_history.h"

namespace {
constexpr int digitsText = 10, codeText = 11, entryBox = 12;

// Ten digits 0-3 as the title shows them, or a code of at most seven digits;
// blanks around either are let through. Nine digits are a digit missing, not
// a code with leading zeros.
std::optional<uint32_t> enteredCode(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.size() == 10) {
        const auto rule = parseRuleDigits(text);
        return rule ? std::optional<uint32_t>(codeFromRule(*rule)) : std::nullopt;
    }
    return text.size() <= 7 ? parseRuleCode(text) : std::nullopt;
}

BOOL acceptEntry(HWND dialog) {
    char text[80];
    const UINT length = GetDlgItemText(dialog, entryBox, text, sizeof text);
    // A text longer than the buffer is no rule, whatever its beginning.
    const auto code = length < sizeof text - 1 ? enteredCode(std::string_view(text, length)) : std::nullopt;
    if (!code) {
        MessageBox(GetFocus(), "Invalid rule code (must be 0 - 1048575, or ten digits 0 - 3)", "Stratile",
                   MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    automaton.ruleTable = ruleFromCode(*code);
    EndDialog(dialog, 1);
    return TRUE;
}
}  // namespace

void ruleCodeCommand() {
    if (DialogBox(appInstance, "RuleCode", mainWindow, RuleCodeDlgProc) != 1) return;
    // A new rule, the run again from its first line, as after a preset.
    takeRule(automaton.ruleTable);
}

BOOL RuleCodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const std::string code = std::to_string(codeFromRule(automaton.ruleTable));
        SetDlgItemText(dialog, digitsText, ruleDigits(automaton.ruleTable));
        SetDlgItemText(dialog, codeText, code.c_str());
        SetDlgItemText(dialog, entryBox, code.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) return acceptEntry(dialog);
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
