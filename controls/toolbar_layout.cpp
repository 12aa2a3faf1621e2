// Where the entries lie: rectangles, hit testing, finding by command, and
// the radio groups that neighbouring entries form.
#include "controls/toolbar_internal.h"

namespace {

bool isHidden(const ToolbarButton& b) { return (b.state & TBST_HIDDEN) != 0; }
bool isSeparator(const ToolbarButton& b) { return (b.style & TBSY_SEPARATOR) != 0; }

// How far an entry moves the next one along.
int advance(const ToolbarButton& b) {
    if (isHidden(b)) return 0;
    // A separator's image field holds its width. A button advances 23 pixels though it is 24 wide,
    // so neighbouring buttons share one column.
    return isSeparator(b) ? b.image : kButtonAdvance;
}

}  // namespace

// Separators and hidden entries are searched too. Returns -1 when no entry has the command.
int ToolbarFindCommand(ToolbarRecord* record, WORD command) {
    for (int i = 0; i < record->buttonCount; ++i)
        if (record->buttons()[i].command == command) return i;
    return -1;
}

bool ToolbarButtonRect(ToolbarRecord* record, int index, RECT* rect) {
    if (index < 0 || index >= record->buttonCount) return false;
    const ToolbarButton* buttons = record->buttons();
    if (isHidden(buttons[index])) return false;
    int left = kLeftMargin;
    // After a button and an 8-pixel separator, a third entry starts at 8 + 23 + 8 = 39.
    for (int i = 0; i < index; ++i) left += advance(buttons[i]);
    int width = isSeparator(buttons[index]) ? buttons[index].image : kButtonWidth;
    SetRect(rect, left, kHitTop, left + width, kHitTop + kButtonHeight);
    return true;
}

void ToolbarInvalidateButton(HWND hwnd, ToolbarRecord* record, int index) {
    RECT r;
    if (ToolbarButtonRect(record, index, &r)) InvalidateRect(hwnd, &r, FALSE);
}

// A button's 24th column belongs to whatever follows it.
int ToolbarHitTest(ToolbarRecord* record, int x, int y) {
    // x = 40 leaves 32, then 9 after the first button, 1 after an 8-pixel separator, and -22
    // inside the third entry, whose index is returned.
    x -= kLeftMargin;
    if (x < 0) return -1;
    y -= kHitTop;
    if (y < 0 || y >= kButtonHeight) return -1;
    const ToolbarButton* buttons = record->buttons();
    for (int i = 0; i < record->buttonCount; ++i) {
        if (isHidden(buttons[i])) continue;
        x -= advance(buttons[i]);
        // A separator at i gives -(i + 1), and a point past every entry gives -(count + 1).
        if (x < 0) return isSeparator(buttons[i]) ? -(i + 1) : i;
    }
    return -(record->buttonCount + 1);
}

void ToolbarReleaseGroup(HWND hwnd, ToolbarRecord* record, WORD command) {
    int index = ToolbarFindCommand(record, command);
    ToolbarButton* buttons = record->buttons();
    if (index < 0 || !(buttons[index].state & TBST_CHECKED)) return;
    // The group is the run of neighbours with TBSY_GROUP on either side; the named entry's own
    // style is not checked.
    int first = index, last = index;
    while (first > 0 && (buttons[first - 1].style & TBSY_GROUP)) --first;
    while (last + 1 < record->buttonCount && (buttons[last + 1].style & TBSY_GROUP)) ++last;
    for (int i = first; i <= last; ++i) {
        if (i == index || !(buttons[i].state & TBST_CHECKED)) continue;
        buttons[i].state &= ~TBST_CHECKED;
        ToolbarInvalidateButton(hwnd, record, i);
        // Only the first other checked entry is cleared.
        return;
    }
}
