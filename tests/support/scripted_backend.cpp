/*
 * Implements the scripted backend. Each question the program asks is recorded: a message box, file
 * dialog, modal loop or wait. It is answered from the queue the test filled, or else by the
 * responder, or else with a default answer. When strict, that default also adds a test failure.
 * Other calls go to the inner backend, which is the built-in fallback when none was given. The
 * constructor installs the object as the platform backend and keeps the one it replaced; the
 * destructor puts that one back.
 */
#include "tests/support/scripted_backend.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedBackend::ScriptedBackend(plat::Backend* inner)
    : inner_(inner ? inner : &fallback_), previous_(&plat::backend()) {
    plat::setBackend(this);
}

// Restores the backend that was current at construction; nullptr is passed instead if that pointer
// is this object.
ScriptedBackend::~ScriptedBackend() { plat::setBackend(previous_ == this ? nullptr : previous_); }

void ScriptedBackend::wait() {
    ++waits;
    answerWait();
}

// A wait with a deadline is answered like any other: the script's action
// stands for what happens until then (it may move a test's clock on).
void ScriptedBackend::waitFor(DWORD milliseconds) {
    ++waits;
    waitTimeouts.push_back(milliseconds);
    answerWait();
}

// Order of answers: the next onWait action, then the responder, then the default.
void ScriptedBackend::answerWait() {
    if (!waitActions_.empty()) {
        auto act = std::move(waitActions_.front());
        waitActions_.pop_front();
        act();
        return;
    }
    if (responder_) {
        responder_->waiting();
        return;
    }
    if (strict_) ADD_FAILURE() << "the program waited for input that no test script gives";
    // Nothing will come: end the dialog that waits, or the wait would never end.
    for (auto it = modalDialogs.rbegin(); it != modalDialogs.rend(); ++it)
        if (IsWindow(*it) && IsWindowVisible(*it)) {
            // The list is walked from its end, so the most recent dialog still up is ended first.
            // Dialogs already closed stay listed but are skipped, and at most one dialog ends per
            // wait.
            EndDialog(*it, -1);
            return;
        }
}

void ScriptedBackend::modalLoopStarted(HWND dialog) {
    // Recorded before it is answered, so a later unanswered wait can still end it if it is left
    // open.
    modalDialogs.push_back(dialog);
    if (!modalActions_.empty()) {
        auto act = std::move(modalActions_.front());
        modalActions_.pop_front();
        act(dialog);
        return;
    }
    if (responder_) {
        responder_->modalStarted(dialog);
        return;
    }
    if (strict_) {
        char caption[128];
        // The caption is cut to fit the 128-byte buffer.
        GetWindowText(dialog, caption, sizeof caption);
        ADD_FAILURE() << "unexpected dialog: " << caption;
    }
    EndDialog(dialog, -1);
}

int ScriptedBackend::messageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    // A null text or caption is stored as an empty string. The call is recorded even when the
    // script answers it.
    boxes.push_back({owner, text ? text : "", caption ? caption : "", flags});
    if (atMessageBox) atMessageBox(boxes.back());
    if (!boxAnswers_.empty()) {
        int answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        return answer;
    }
    if (responder_) return responder_->messageBox(boxes.back());
    if (strict_) ADD_FAILURE() << "unexpected message box: " << boxes.back().text;
    // MB_OKCANCEL | MB_ICONWARNING masks to MB_OKCANCEL and gives IDCANCEL; any other button set
    // gives IDOK.
    return (flags & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
}

bool ScriptedBackend::fileDialog(const plat::FileDialogRequest& request, std::string* path) {
    fileDialogs.push_back(request);
    // The responder is asked only when no scripted answer is queued.
    if (fileAnswers_.empty() && responder_) return responder_->fileDialog(request, path);
    if (fileAnswers_.empty()) {
        if (strict_) ADD_FAILURE() << "unexpected file dialog";
        return false;
    }
    auto [chosen, name] = fileAnswers_.front();
    fileAnswers_.pop_front();
    // A null path still uses up the queued answer and returns its choice.
    if (chosen && path) *path = name;
    return chosen;
}

void ScriptedBackend::beep(UINT) { ++beeps; }

bool ScriptedBackend::setClipboardImage(int width, int height, const std::vector<COLORREF>& pixels) {
    clipboardImages.push_back({width, height, pixels});
    // Recorded and also passed on, so the inner backend still receives the image.
    return inner_->setClipboardImage(width, height, pixels);
}

bool ScriptedBackend::showHelp(HWND owner, const char* windowName, const char* title, const char* html) {
    helps.push_back({owner, windowName ? windowName : "", title ? title : "", html ? html : ""});
    // Only recorded; nothing is shown and the call always reports success.
    return true;
}

void ScriptedBackend::pump() { inner_->pump(); }
void ScriptedBackend::present(HWND topLevel) { inner_->present(topLevel); }
void ScriptedBackend::wake() { inner_->wake(); }
SIZE ScriptedBackend::screenSize() { return inner_->screenSize(); }
void ScriptedBackend::windowCreated(HWND h) { inner_->windowCreated(h); }
void ScriptedBackend::windowDestroyed(HWND h) { inner_->windowDestroyed(h); }
void ScriptedBackend::windowShown(HWND h, bool visible) { inner_->windowShown(h, visible); }
void ScriptedBackend::windowMoved(HWND h) { inner_->windowMoved(h); }
void ScriptedBackend::textChanged(HWND h) { inner_->textChanged(h); }
void ScriptedBackend::stateChanged(HWND h) { inner_->stateChanged(h); }
void ScriptedBackend::focusChanged(HWND h) { inner_->focusChanged(h); }
void ScriptedBackend::menuChanged(HMENU m) { inner_->menuChanged(m); }
void ScriptedBackend::cursorChanged(plat::StandardCursor c) { inner_->cursorChanged(c); }
void ScriptedBackend::activateWindow(HWND h) {
    activations.push_back(h);
    inner_->activateWindow(h);
}

}  // namespace testsupport
