// A backend for tests: answers message boxes, file dialogs and modal loops
// from a script the test sets up, and records what was asked. Everything it
// does not script goes to an inner backend (Qt's, in the program tests), so
// windows still show. While it exists it is the platform's backend.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace testsupport {

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
    UINT buttons() const { return flags & 0x0F; }
    UINT icon() const { return flags & 0xF0; }
};

struct ClipboardImage {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // row by row from the top
};

struct HelpCall {
    HWND owner;
    std::string window;  // empty: the main help window
    std::string title;
    std::string html;
};

// Answers what no script line answers, for tests that poke the program at
// random: each returns its answer; the defaults are those of a lenient script.
class Responder {
public:
    virtual ~Responder() = default;
    virtual int messageBox(const MessageBoxCall& call) = 0;
    // False: cancelled; otherwise *path is the chosen file.
    virtual bool fileDialog(const plat::FileDialogRequest& request, std::string* path) = 0;
    // A modal dialog is up, or a modal loop waits for input.
    virtual void modalStarted(HWND dialog) = 0;
    virtual void waiting() = 0;
};

class ScriptedBackend : public plat::Backend {
public:
    explicit ScriptedBackend(plat::Backend* inner = nullptr);
    ~ScriptedBackend() override;
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // Strict (the default): a message box, file dialog, modal dialog or wait
    // that the script does not answer fails the test, and is answered with
    // Cancel (a dialog is ended with -1). Lenient: default answers, silently.
    void setStrict(bool strict) { strict_ = strict; }
    // Takes every question the script does not answer (no failures then).
    void setResponder(Responder* responder) { responder_ = responder; }

    // Answers for the next questions, taken in order.
    void answerMessageBox(int answer) { boxAnswers_.push_back(answer); }
    // Looks at the program as every message box comes up, before it is answered.
    std::function<void(const MessageBoxCall&)> atMessageBox;
    void chooseFile(std::string path) { fileAnswers_.push_back({true, std::move(path)}); }
    void cancelFileDialog() { fileAnswers_.push_back({false, {}}); }
    // Acts in the next modal dialog once it is up; it may send it messages,
    // post input, or end it. A dialog left open goes on to its loop, whose
    // waits take the next onWait actions.
    void onModal(std::function<void(HWND dialog)> act) { modalActions_.push_back(std::move(act)); }
    void onWait(std::function<void()> act) { waitActions_.push_back(std::move(act)); }

    std::vector<MessageBoxCall> boxes;
    std::vector<plat::FileDialogRequest> fileDialogs;
    std::vector<HelpCall> helps;
    std::vector<HWND> modalDialogs;
    std::vector<ClipboardImage> clipboardImages;  // also passed on to the inner backend
    std::vector<HWND> activations;                // handed on by the core
    std::vector<DWORD> waitTimeouts;              // of the waits with a deadline, in order
    int beeps = 0;
    int waits = 0;                                // with and without a deadline

    bool scriptUsedUp() const {
        return boxAnswers_.empty() && fileAnswers_.empty() && modalActions_.empty() && waitActions_.empty();
    }

    // Scripted here.
    void wait() override;
    void waitFor(DWORD milliseconds) override;
    void modalLoopStarted(HWND dialog) override;
    int messageBox(HWND owner, const char* text, const char* caption, UINT flags) override;
    bool fileDialog(const plat::FileDialogRequest& request, std::string* path) override;
    void beep(UINT kind) override;
    bool setClipboardImage(int width, int height, const std::vector<COLORREF>& pixels) override;
    bool showHelp(HWND owner, const char* windowName, const char* title, const char* html) override;

    // Passed on to the inner backend.
    void pump() override;
    void present(HWND topLevel) override;
    void wake() override;  // from any thread
    SIZE screenSize() override;
    void windowCreated(HWND) override;
    void windowDestroyed(HWND) override;
    void windowShown(HWND, bool) override;
    void windowMoved(HWND) override;
    void textChanged(HWND) override;
    void stateChanged(HWND) override;
    void focusChanged(HWND) override;
    void menuChanged(HMENU) override;
    void cursorChanged(plat::StandardCursor) override;
    void activateWindow(HWND) override;

private:
    void answerWait();

    plat::Backend fallback_;
    plat::Backend* inner_;
    plat::Backend* previous_;
    bool strict_ = true;
    Responder* responder_ = nullptr;
    std::deque<int> boxAnswers_;
    std::deque<std::pair<bool, std::string>> fileAnswers_;
    std::deque<std::function<void(HWND)>> modalActions_;
    std::deque<std::function<void()>> waitActions_;
};

}  // namespace testsupport
