// Hooks that let tests drive modal parts of the program without a person:
// they answer message boxes, act inside modal dialogs and stand in for waiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace plat::testing {

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

// Answers every message box while set; the calls are recorded in order.
void setMessageBoxHandler(std::function<int(const MessageBoxCall&)> handler);
const std::vector<MessageBoxCall>& messageBoxCalls();

// Called once a modal dialog has been initialised and shown, before its loop
// runs; it may send the dialog messages or end it.
void setModalHook(std::function<void(HWND dialog)> hook);

// Called instead of blocking when a loop has to wait for input.
void setWaitHook(std::function<void()> hook);
int waitCount();

int beepCount();
struct HelpCall {
    std::string file;
    UINT command;
    DWORD data;
};
const std::vector<HelpCall>& helpCalls();

// Makes the next allocations of global or local memory fail.
void failNextAllocations(int globalCount, int localCount);

// Clears all hooks and records.
void reset();

}  // namespace plat::testing
