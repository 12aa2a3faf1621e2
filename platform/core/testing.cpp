/*
 * Holds the test hooks and records in file-scope state. Tests set handlers and failure counts
 * through the public calls, and the core consults the hooks at message boxes, modal dialogs, waits
 * and allocations. reset clears all of it between tests.
 */
#include "platform/core/testing.h"

#include "platform/core/testing_internal.h"

namespace plat::testing {

namespace {
std::function<int(const MessageBoxCall&)> boxHandler;
std::vector<MessageBoxCall> boxCalls;
std::function<void(HWND)> modalHook;
std::function<void()> waitHook;
int waits = 0;
int beeps = 0;
std::vector<HelpCall> helps;
int failGlobal = 0;
int failLocal = 0;
}  // namespace

void setMessageBoxHandler(std::function<int(const MessageBoxCall&)> handler) { boxHandler = std::move(handler); }
const std::vector<MessageBoxCall>& messageBoxCalls() { return boxCalls; }
void setModalHook(std::function<void(HWND)> hook) { modalHook = std::move(hook); }
void setWaitHook(std::function<void()> hook) { waitHook = std::move(hook); }
int waitCount() { return waits; }
int beepCount() { return beeps; }
const std::vector<HelpCall>& helpCalls() { return helps; }

void failNextAllocations(int globalCount, int localCount) {
    failGlobal = globalCount;
    failLocal = localCount;
}

void reset() {
    boxHandler = nullptr;
    boxCalls.clear();
    modalHook = nullptr;
    waitHook = nullptr;
    waits = 0;
    beeps = 0;
    helps.clear();
    failGlobal = failLocal = 0;
}

// Every box is recorded even when no handler is set. A false result then tells the caller to ask
// the backend, and answer is left untouched.
bool answerMessageBox(const MessageBoxCall& call, int* answer) {
    boxCalls.push_back(call);
    if (!boxHandler) return false;
    *answer = boxHandler(call);
    return true;
}

void runModalHook(HWND dialog) {
    if (modalHook) modalHook(dialog);
}

bool runWaitHook() {
    // The wait is counted before the hook is checked, so waitCount also includes real waits.
    ++waits;
    if (!waitHook) return false;
    waitHook();
    return true;
}

void noteBeep() { ++beeps; }
void noteHelp(const HelpCall& call) { helps.push_back(call); }

// Each call uses up one counted failure. Example: failNextAllocations(2, 0) makes the next two
// global allocations fail while local ones succeed.
bool takeAllocationFailure(bool global) {
    int& n = global ? failGlobal : failLocal;
    if (n <= 0) return false;
    --n;
    return true;
}

}  // namespace plat::testing
