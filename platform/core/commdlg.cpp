// The common open and save dialogs: the request goes to the backend.
#include <sys/stat.h>

#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace plat {

namespace {

// The old dialogs made the chosen file's folder the current directory, so a
// program that never changed it saw that folder again in the next dialog. We
// keep the folder here instead and leave the process's directory alone.
struct CommonDialogState {
    std::string lastFolder;  // of the file chosen last; empty before any
};

CommonDialogState& commonDialogs() {
    static CommonDialogState state;
    return state;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder itself, or the nearest one above it that still exists.
std::string existingFolder(std::string folder) {
    while (!folder.empty() && !isFolder(folder)) {
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : folder.substr(0, slash);
    }
    return folder;
}

}  // namespace

void resetCommonDialogs() { commonDialogs() = CommonDialogState{}; }

}  // namespace plat

namespace {

BOOL runFileDialog(OPENFILENAME* ofn, bool save) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    plat::FileDialogRequest request;
    request.owner = ofn->hwndOwner;
    request.save = save;
    for (const char* p = ofn->lpstrFilter; p && *p;) {
        const char* patterns = p + std::strlen(p) + 1;
        request.filters.emplace_back(p, patterns);
        p = patterns + std::strlen(patterns) + 1;
    }
    request.filterIndex = ofn->nFilterIndex ? static_cast<int>(ofn->nFilterIndex) : 1;
    if (ofn->lpstrDefExt) request.defaultExtension = ofn->lpstrDefExt;
    request.mustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
    request.createPrompt = (ofn->Flags & OFN_CREATEPROMPT) != 0;
    request.overwritePrompt = (ofn->Flags & OFN_OVERWRITEPROMPT) != 0;
    request.folder = plat::existingFolder(ofn->lpstrInitialDir ? ofn->lpstrInitialDir
                                                                : plat::commonDialogs().lastFolder);

    // The dialog stops the program's own loop like any modal dialog.
    HWND top = ofn->hwndOwner ? plat::topLevelOf(ofn->hwndOwner) : 0;
    bool wasEnabled = top && IsWindowEnabled(top);
    if (wasEnabled) EnableWindow(top, FALSE);
    std::string path;
    bool chosen = plat::backend().fileDialog(request, &path);
    if (wasEnabled) EnableWindow(top, TRUE);
    // A path cut to fit would name another file.
    if (!chosen || path.empty() || path.size() + 1 > ofn->nMaxFile) return FALSE;
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.find_last_of('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (slash != std::string::npos) plat::commonDialogs().lastFolder = slash == 0 ? "/" : path.substr(0, slash);
    size_t dot = path.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(name);
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : path.size());
    return TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return runFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return runFileDialog(ofn, true); }
