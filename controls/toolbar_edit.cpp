// Editing a toolbar: adding image strips, inserting and removing entries.
#include <cstring>

#include "controls/toolbar_internal.h"

// Returns the strip's first image number, counting all strips' images in order, or -1 when the
// list cannot grow. With strips of 10 and 5 images, a new strip starts at 15.
LRESULT ToolbarAddStrip(ToolbarRecord* record, int imageCount, HINSTANCE instance, WORD bitmapId) {
    int first = 0;
    if (ImageStrip* strips = ToolbarStrips(record)) {
        for (int i = 0; i < record->stripCount; ++i) {
            ImageStrip& s = strips[i];
            if (s.instance == instance && s.bitmapId == bitmapId) {
                if (s.imageCount >= imageCount) return first;
                // Only the last strip may grow: the numbers after it would move.
                if (i == record->stripCount - 1) {
                    s.imageCount = static_cast<int16_t>(imageCount);
                    return first;
                }
            }
            first += s.imageCount;
        }
    }
    // A matching strip that is too small and not last is appended again as a new one. If growing
    // fails, the list stays unchanged.
    UINT bytes = (record->stripCount + 1u) * sizeof(ImageStrip);
    HLOCAL block = record->strips ? LocalReAlloc(record->strips, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT)
                                  : LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
    if (!block) return -1;
    record->strips = block;
    ImageStrip* strips = ToolbarStrips(record);
    strips[record->stripCount] = ImageStrip{static_cast<int16_t>(imageCount), instance, bitmapId, 0};
    ++record->stripCount;
    return first;
}

// The 0x7FFF cap keeps every index within a signed 16-bit slot. Returns 1 on success, or 0 with
// nothing changed.
LRESULT ToolbarInsertButtons(HWND hwnd, int index, int count, const ToolbarButton* records) {
    ToolbarRecord* record = ToolbarRecordOf(hwnd);
    if (!record || count < 0 || (count > 0 && !records) || record->buttonCount + count > 0x7FFF) return 0;
    UINT bytes = static_cast<UINT>(sizeof(ToolbarRecord) + (record->buttonCount + count) * sizeof(ToolbarButton));
    HLOCAL block = GetWindowWord(hwnd, 0);
    if (LocalSize(block) < bytes) {
        block = LocalReAlloc(block, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT);
        if (!block) return 0;
        SetWindowWord(hwnd, 0, block);
        // The block may have moved, so the record is fetched again.
        record = ToolbarRecordOf(hwnd);
    }
    const int n = record->buttonCount;
    if (index < 0 || index > n) index = n;
    ToolbarButton* buttons = record->buttons();
    // Moving from the end means no entry is overwritten before it moves: with 3 entries, index 1
    // and count 2, slot 2 goes to 4, then slot 1 goes to 3.
    for (int i = n - 1; i >= index; --i) buttons[i + count] = buttons[i];
    record->buttonCount = static_cast<uint16_t>(n + count);
    for (int i = count - 1; i >= 0; --i) {
        ToolbarButton b = records[i];
        // A separator needs a positive width, so a width of 0 or less becomes the default.
        if ((b.style & TBSY_SEPARATOR) && b.image <= 0) b.image = kDefaultSeparator;
        buttons[index + i] = b;
    }
    // A press in progress stays on its button.
    if (record->pressedButton >= index) record->pressedButton = static_cast<int16_t>(record->pressedButton + count);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
}

LRESULT ToolbarDeleteButton(HWND hwnd, ToolbarRecord* record, int index) {
    if (index < 0 || index >= record->buttonCount) return 0;
    --record->buttonCount;
    ToolbarButton* buttons = record->buttons();
    // The block keeps its size, and the old last entry stays past buttonCount.
    for (int i = index; i < record->buttonCount; ++i) buttons[i] = buttons[i + 1];
    // Removing the pressed button ends its press without a command.
    if (record->pressedButton == index) {
        record->pressedButton = kNoButton;
        if (GetCapture() == hwnd) ReleaseCapture();
    } else if (record->pressedButton > index) {
        // A press on a later entry follows it down one slot, so 5 becomes 4 after removing entry
        // 2.
        --record->pressedButton;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
}

// Returns 0 for an index outside the entries or a null destination.
LRESULT ToolbarReadButton(ToolbarRecord* record, int index, ToolbarButton* out) {
    if (index < 0 || index >= record->buttonCount || !out) return 0;
    *out = record->buttons()[index];
    return 1;
}
