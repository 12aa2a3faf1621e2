/*
 * Handles the main window's messages: commands go to dispatchCommand, which maps each menu or
 * toolbar id to its command function, and every command is followed by atlasSeesChanges. A size
 * change sets the run state through sizeChanged before the toolbar is resized to the new width.
 * Mouse moves, cursor requests and double-clicks go to the zoom functions, which act only in zoom
 * mode. Messages not returned early go on to DefWindowProc.
 */
#include "mainwin/mainproc.h"

#include "atlas/atlas.h"
#include "dialogs/dialogs.h"
#include "engine/automaton.h"
#include "files/bitmap_export.h"
#include "files/copy_picture.h"
#include "files/rule_files.h"
#include "mainwin/toolbar.h"
#include "mainwin/walks.h"
#include "mainwin/zoom.h"
#include "resources/commands.h"

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        dispatchCommand(wParam);
        // Called after every command id, even one that only beeped.
        atlasSeesChanges();
        return 0;
    case WM_SIZE:
        // sizeChanged comes first, so the run state is set before the toolbar is told of the new
        // size.
        sizeChanged();
        fitMainToolbar(wParam, lParam);
        // break, not return, so DefWindowProc also sees the size.
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_MOUSEMOVE:
        zoomMouseMove(lParam);
        break;
    case WM_SETCURSOR:
        // When the cross-hair was set, returning 0 keeps DefWindowProc from putting the class
        // cursor back over it.
        if (zoomSetCursor(lParam)) return 0;
        break;
    case WM_LBUTTONDBLCLK:
        zoomDoubleClick(lParam);
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void dispatchCommand(WPARAM id) {
    switch (id) {
    case CM_RUN: runCommand(); break;
    case CM_PAUSE: pauseCommand(); break;
    case CM_NEWRUN: newRunCommand(); break;
    case CM_RERUN: rerunCommand(); break;
    case CM_SHIFT: shiftCommand(); break;
    case CM_SPEEDFULL:
    case CM_SPEEDFAST:
    case CM_SPEEDNORMAL:
    case CM_SPEEDSLOW:
    // speedCommand derives the pace as id - CM_SPEEDFULL and marks the range
    // CM_SPEEDFULL..CM_SPEEDVERYSLOW, so these five ids must stay consecutive in this order;
    // CM_SPEEDFULL gives speed 0.
    case CM_SPEEDVERYSLOW: speedCommand(id); break;
    case CM_NEW: newFileCommand(); break;
    case CM_OPEN: openFileCommand(); break;
    case CM_SAVE: saveFileCommand(); break;
    case CM_SAVEAS: saveAsFileCommand(); break;
    case CM_EXIT: exitCommand(); break;
    // The same id both names the flag's menu item and gets its check mark.
    case CM_UPWARDS: toggleOption(&automaton.drawUpwards, CM_UPWARDS); break;
    case CM_LOOP: toggleOption(&automaton.loopRun, CM_LOOP); break;
    case CM_SKIPTOP: toggleOption(&automaton.skipTopRows, CM_SKIPTOP); break;
    case CM_RIVERS:
    case CM_FILIGREE:
    case CM_DENDRITES:
    case CM_XMASTREES:
    case CM_NECKLACES:
    case CM_FAULTLINES:
    case CM_BIGTRIANGLE:
    // pieceCommand indexes its preset tables by id - CM_RIVERS, so these eight ids must stay
    // consecutive in this order, CM_RIVERS giving row 0.
    case CM_TENDRILS: pieceCommand(id); break;
    case CM_CONTENTS: helpContentsCommand(); break;
    case CM_REGISTER: helpRegisterCommand(); break;
    case CM_ABOUT: aboutCommand(); break;
    case CM_ZOOM: zoomCommand(); break;
    case CM_RULETYPE: ruleTypeCommand(); break;
    case CM_STARTLINE: startLineCommand(); break;
    case CM_COLOURS: coloursCommand(); break;
    case CM_RULECODE: ruleCodeCommand(); break;
    case CM_ATLAS: atlasCommand(); break;
    case CM_BITMAP: bitmapCommand(); break;
    case CM_COPYPICTURE: copyPictureCommand(); break;
    case CM_NEXTRULE: stepRuleCommand(+1); break;
    case CM_PREVRULE: stepRuleCommand(-1); break;
    case CM_MUTATE: mutateRuleCommand(); break;
    case CM_INTERESTING: interestingRuleCommand(); break;
    case CM_BACK: historyCommand(-1); break;
    case CM_FORWARD: historyCommand(+1); break;
    // Ignored without a beep, unlike an unknown id.
    case ID_TOOLBAR: break;  // the toolbar's own press notifications
    // Any id not listed above only beeps.
    default: MessageBeep(0); break;
    }
}
