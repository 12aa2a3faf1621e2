/*
 * Gives each window test a freshly reset platform, a scripted backend, two registered window
 * classes and a shown top-level window. Both classes share LoggingProc, which appends short names
 * of chosen messages to a process-wide log before default handling. SetUp drains the creation
 * messages and clears the log, so each test's log starts empty. TearDown resets the platform again
 * and fails the test if any scripted answer was never asked for. drain and takeAll pump the shared
 * queue until it is empty or a quit message appears.
 */
#include "tests/platform/window_fixture.h"

namespace window_test {

namespace {

// Unlisted messages map to an empty name, which LoggingProc skips, so only these messages ever
// reach the log.
std::string name(UINT m) {
    switch (m) {
    case WM_PAINT: return "paint";
    case WM_ERASEBKGND: return "erase";
    case WM_SETCURSOR: return "setcursor";
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "down";
    case WM_LBUTTONDBLCLK: return "dblclk";
    case WM_KEYDOWN: return "key";
    case WM_COMMAND: return "command";
    case WM_SIZE: return "size";
    case WM_CREATE: return "create";
    case WM_DESTROY: return "destroy";
    case WM_USER: return "user";
    case WM_USER + 1: return "user1";
    default: return "";
    }
}

}  // namespace

std::vector<std::string>& logged() {
    // A function-local static exists before any window procedure runs and survives from test to
    // test, so SetUp and TearDown both clear it.
    static std::vector<std::string> log;
    return log;
}

LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::string n = name(message);
    // WM_COMMAND carries its wParam in the name, so a command with id 20 logs "command20".
    if (!n.empty()) logged().push_back(n + (message == WM_COMMAND ? std::to_string(wParam) : ""));
    // WM_USER + 1 is answered with 42 directly and never reaches DefWindowProc.
    if (message == WM_USER + 1) return 42;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void WindowTest::SetUp() {
    plat::resetPlatform();
    script = std::make_unique<testsupport::ScriptedBackend>();
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LoggingProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "TestWindow";
    RegisterClass(&wc);
    // The same WNDCLASS is reused for the child class: it keeps the procedure and cursor but drops
    // CS_DBLCLKS, and its background is the system colour index plus one instead of a stock brush.
    wc.style = 0;
    wc.hbrBackground = COLOR_BTNFACE + 1;
    wc.lpszClassName = "TestChild";
    RegisterClass(&wc);
    top = CreateWindow("TestWindow", "top", WS_OVERLAPPED, 0, 0, 200, 100, 0, 0, 1, nullptr);
    ShowWindow(top, SW_SHOW);
    // The creation and show messages are dispatched first and then erased from the log, so tests
    // see only what they cause.
    drain();
    logged().clear();
}

void WindowTest::TearDown() {
    plat::resetPlatform();
    EXPECT_TRUE(script->scriptUsedUp()) << "a scripted answer was never asked for";
    script.reset();
    logged().clear();
}

void WindowTest::drain() {
    // The quit message is removed from the queue but not dispatched, and pumping stops there.
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE) && m.message != WM_QUIT) DispatchMessage(&m);
}

std::vector<UINT> WindowTest::takeAll() {
    std::vector<UINT> out;
    MSG m;
    // Unlike drain, the quit message's id is recorded before the loop stops.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        out.push_back(m.message);
        if (m.message == WM_QUIT) break;
        DispatchMessage(&m);
    }
    return out;
}

}  // namespace window_test
