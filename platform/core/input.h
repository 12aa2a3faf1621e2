// Entry points through which a backend hands user input to the core. Input
// becomes queued messages, so the program's own loop takes it in order.
#pragma once

#include <string>

#include "platform/win16.h"

namespace plat {

enum class MouseEvent { Move, LeftDown, LeftUp, LeftDoubleClick };

// A mouse event at (x, y) in the client coordinates of a top-level window.
// Goes to the window holding the capture, else to the deepest visible child
// under the point; a movement first sends WM_SETCURSOR.
void mouseInput(HWND topLevel, MouseEvent event, int x, int y);
// Modifier keys held with a key.
enum KeyModifier : unsigned { KeyShift = 1, KeyControl = 2, KeyAlt = 4 };
// A key pressed or released while the top-level window (or one of its
// controls) had the focus. It goes to the window with the core's focus; with
// Alt held it arrives as WM_SYSKEYDOWN / WM_SYSKEYUP. GetKeyState tells the
// modifiers once the program has taken the message.
void keyInput(HWND topLevel, bool down, WPARAM virtualKey, unsigned modifiers = 0);
// The user put the toolkit's focus on a native control (by clicking it): the
// core's focus, which native widgets otherwise follow, moves there.
void controlFocused(HWND control);
// A menu item was chosen.
void menuCommand(HWND topLevel, UINT id);
// A native control was clicked (buttons) or edited (edit boxes).
void controlClicked(HWND control);
void controlTextEdited(HWND control, const char* text);
// The user chose item `index` of a combo box's list.
void controlSelected(HWND comboBox, int index);
// The user worked a scroll bar: an SB_ code, and for the thumb's codes the
// position it was dragged to.
void controlScrolled(HWND scrollBar, WPARAM code, int position);
// A top-level window's client area now starts at this screen position.
void clientMoved(HWND topLevel, int x, int y);
// The toolkit gave a top-level window a new client size: resize, repaint, WM_SIZE.
void clientResized(HWND topLevel, int width, int height);
// The window system made a top-level window the active one (the user clicked
// it, or switched to it). A window disabled under a modal pop-up passes the
// activation on to its last active enabled pop-up, with a beep, so that keys
// go on reaching the dialog.
void windowActivated(HWND topLevel);
// The tooltip of the window under a point of a top-level window's client
// area, and the rectangle, in the same coordinates, it holds for; false when
// the window there has none.
bool toolTipAt(HWND topLevel, int x, int y, std::string* text, RECT* area);
// The user asked to close a top-level window.
void closeRequested(HWND topLevel);

}  // namespace plat
