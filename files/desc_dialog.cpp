// The description dialog: asked at every save, OK its only way out.
#include "files/rule_files.h"

namespace {

constexpr int kDescriptionEdit = 12;
constexpr int kDescriptionChars = 80;

// The buffer the dialog edits in place, from its initialisation on.
char* descriptionBuffer = nullptr;

}  // namespace

BOOL DescRuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, kDescriptionEdit, EM_LIMITTEXT, kDescriptionChars, 0);
        descriptionBuffer = reinterpret_cast<char*>(lParam);
        SetDlgItemText(dialog, kDescriptionEdit, descriptionBuffer ? descriptionBuffer : "");
        return TRUE;
    case WM_COMMAND:
        if (wParam != IDOK) return FALSE;
        if (descriptionBuffer) {
            GetDlgItemText(dialog, kDescriptionEdit, descriptionBuffer, kDescriptionChars);
            descriptionBuffer[kDescriptionChars - 1] = 0;
        }
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

void resetDescriptionDialog() { descriptionBuffer = nullptr; }
