// The core's side of the test hooks.
#pragma once

#include "platform/core/testing.h"

namespace plat::testing {

bool answerMessageBox(const MessageBoxCall& call, int* answer);  // false: ask the backend
void runModalHook(HWND dialog);
bool runWaitHook();  // counts the wait; false: really wait
void noteBeep();
void noteHelp(const HelpCall& call);
bool takeAllocationFailure(bool global);

}  // namespace plat::testing

namespace plat {

void postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool messagesWaiting();
void waitForInput();
void forgetFocusAndCapture(HWND hwnd);

}  // namespace plat
