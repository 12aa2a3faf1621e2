// A host window with toolbars in it, driven by mouse input and messages, and
// read back pixel by pixel.
#pragma once

#include <memory>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/toolbar.h"
#include "controls/toolbar_internal.h"
#include "platform/core/input.h"
#include "platform/core/backend.h"
#include "tests/support/scripted_backend.h"
#include "platform/core/wm_internal.h"
#include "platform/resource.h"
#include "resources/resources.h"

namespace toolbar_test {

constexpr HINSTANCE kInstance = 1;
constexpr COLORREF kBlack = RGB(0, 0, 0), kDarkGrey = RGB(128, 128, 128), kLightGrey = RGB(192, 192, 192),
                   kWhite = RGB(255, 255, 255);

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A 4-bit bitmap resource from rows of pixel letters, the standard palette:
// '#' black, '+' dark grey, '.' light grey, 'o' white, 'b' blue, 'm' magenta,
// 'r' red, 'n' navy.
std::vector<uint8_t> packedStrip(const std::vector<std::string>& rows);
COLORREF letterColour(char c);

// Two test images: a glyph with every button colour, and one with every
// mapped and some unmapped colours.
extern const std::vector<std::string> kTestStrip;
constexpr int kTestStripId = 901;

inline ToolbarButton push(int16_t image, uint16_t command, uint8_t state = TBST_ENABLED) {
    return {image, command, state, 0};
}
inline ToolbarButton separator(int16_t width) { return {width, 0, TBST_ENABLED, TBSY_SEPARATOR}; }

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A toolbar of `buttons` with one strip: `images` images of resource `strip`.
    HWND makeToolbar(const std::vector<ToolbarButton>& buttons, int strip = kTestStripId, int images = 2);
    ToolbarRecord* record() { return ToolbarRecordOf(toolbar); }

    // Dispatches every waiting message, paints included.
    void pump();
    // Mouse input at a point of the toolbar's client area.
    void mouse(plat::MouseEvent event, int x, int y);
    void press(int x, int y) { mouse(plat::MouseEvent::LeftDown, x, y); }
    void moveTo(int x, int y) { mouse(plat::MouseEvent::Move, x, y); }
    void release(int x, int y) { mouse(plat::MouseEvent::LeftUp, x, y); }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }

    COLORREF at(int x, int y);  // pixel of the toolbar's client area
    bool invalid() { return GetUpdateRect(toolbar, nullptr, FALSE) != 0; }
    uint8_t stateOf(uint16_t command) { return static_cast<uint8_t>(SendMessage(toolbar, TBAR_GETSTATE, command, 0)); }
    void setColours(const std::vector<std::pair<int, COLORREF>>& colours);

    // WM_COMMAND and WM_MOUSEMOVE as the host received them.
    std::vector<Message> received;
    std::vector<Message> commands();
    std::function<void(WPARAM, LPARAM)> onCommand;

    HWND host = 0;
    HWND toolbar = 0;

private:
    static LRESULT hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static ToolbarTest* current;
    std::unique_ptr<testsupport::ScriptedBackend> script;
};

}  // namespace toolbar_test
