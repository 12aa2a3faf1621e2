// Setting and reading the state bits of a button named by its command.
#include "controls/toolbar_internal.h"

namespace {

// Each set and query pair shares a bit; any other message, including both indeterminate ones, maps
// to TBST_INDETERMINATE.
uint8_t bitOf(UINT message) {
    switch (message) {
    case TBAR_SETENABLED:
    case TBAR_ISENABLED: return TBST_ENABLED;
    case TBAR_SETCHECKED:
    case TBAR_ISCHECKED: return TBST_CHECKED;
    case TBAR_SETPRESSED:
    case TBAR_ISPRESSED: return TBST_PRESSED;
    case TBAR_SETHIDDEN:
    case TBAR_ISHIDDEN: return TBST_HIDDEN;
    default: return TBST_INDETERMINATE;
    }
}

// This relies on the query messages being numbered consecutively from TBAR_ISENABLED to
// TBAR_ISINDETERMINATE.
bool isQuery(UINT message) { return message >= TBAR_ISENABLED && message <= TBAR_ISINDETERMINATE; }

// Hiding or showing moves every entry to the right: the whole bar repaints.
void showNewState(HWND hwnd, ToolbarRecord* record, int index, uint8_t before) {
    uint8_t now = record->buttons()[index].state;
    if ((before ^ now) & TBST_HIDDEN)
        InvalidateRect(hwnd, nullptr, TRUE);
    else if (before != now)
        ToolbarInvalidateButton(hwnd, record, index);
}

LRESULT setBit(HWND hwnd, ToolbarRecord* record, int index, uint8_t bit, bool on) {
    ToolbarButton& b = record->buttons()[index];
    uint8_t before = b.state;
    b.state = on ? (b.state | bit) : (b.state & ~bit);
    // An unchanged state still reports success, without a repaint or a group release.
    if (b.state == before) return 1;
    if (bit == TBST_CHECKED && (b.style & TBSY_GROUP)) ToolbarReleaseGroup(hwnd, record, b.command);
    showNewState(hwnd, record, index, before);
    return 1;
}

}  // namespace

LRESULT ToolbarStateMessage(HWND hwnd, ToolbarRecord* record, UINT message, WPARAM wParam, LPARAM lParam) {
    int index = ToolbarFindCommand(record, wParam);
    bool query = isQuery(message) || message == TBAR_GETSTATE;
    // For an unknown command, queries give -1 and setters give 0.
    if (index < 0) return query ? -1 : 0;
    ToolbarButton& b = record->buttons()[index];
    if (message == TBAR_GETSTATE) return b.state;
    // The masked bit is returned, so a true answer is the bit's value, not 1.
    if (query) return b.state & bitOf(message);
    if (message == TBAR_SETSTATE) {
        uint8_t before = b.state;
        // The low byte replaces the whole state, without the group release that setBit performs.
        b.state = LOBYTE(LOWORD(lParam));
        showNewState(hwnd, record, index, before);
        return 1;
    }
    return setBit(hwnd, record, index, bitOf(message), LOWORD(lParam) != 0);
}
