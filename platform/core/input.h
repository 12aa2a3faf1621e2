// Entry points through which a backend hands user input to the core. Input
// becomes queued messages, so the program's own loop takes it in order.
#pragma once

#include "platform/win16.h"

namespace plat {

enum class MouseEvent { Move, LeftDown, LeftUp, LeftDoubleClick };

// A mouse event at (x, y) in the client coordinates of a top-level window.
// Goes to the window holding the capture, else to the deepest visible child
// under the point; a movement first sends WM_SETCURSOR.
void mouseInput(HWND topLevel, MouseEvent event, int x, int y);
// A key pressed or released while the top-level window (or one of its
// controls) had the focus.
void keyInput(HWND topLevel, bool down, WPARAM virtualKey);
// A menu item was chosen.
void menuCommand(HWND topLevel, UINT id);
// A native control was clicked (buttons) or edited (edit boxes).
void controlClicked(HWND control);
void controlTextEdited(HWND control, const char* text);
// A top-level window's client area now starts at this screen position.
void clientMoved(HWND topLevel, int x, int y);
// The toolkit gave a top-level window a new client size: resize, repaint, WM_SIZE.
void clientResized(HWND topLevel, int width, int height);
// The user asked to close a top-level window.
void closeRequested(HWND topLevel);

}  // namespace plat
