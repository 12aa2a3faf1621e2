/*
 * Builds the picture the bitmap export writes, but in a movable global memory block that leaves
 * out the 14-byte file header, and hands it to the clipboard as CF_DIB. pictureBlock sizes the
 * block from the line width and screen height and copies in the header's information part and
 * colour table. It then regrows the page and packs each generation's row at the export's file
 * offset, moved back by 14. copyPictureCommand reports each failure in a message box and frees the
 * block itself only when the clipboard cannot be opened.
 */
#include "files/copy_picture.h"

#include <algorithm>

#include "engine/automaton.h"
#include "files/format/bitmap_file.h"
#include "files/page_rows.h"
#include "program/program.h"

namespace {

// The clipboard takes a bitmap file less its 14-byte file header.
constexpr uint32_t kFileHeaderBytes = 14;

void reportFailure(const char* text) { MessageBox(GetFocus(), text, "Stratile", MB_OK | MB_ICONEXCLAMATION); }

// The rows at the places the export gives them in the file.
HGLOBAL pictureBlock() {
    AutomatonState& a = automaton;
    const auto header = bitmapHeader(a.lineWidth, a.screenHeight, a.colourTable);
    // A negative screen height counts as no rows.
    const uint64_t rows = static_cast<uint64_t>(std::max<int16_t>(a.screenHeight, 0));
    // Worked in 64 bits so an oversized picture is refused rather than wrapped: width 5 gives
    // 4-byte rows, so height 3 needs 56 + 12 = 68 bytes.
    const uint64_t size = uint64_t{kBitmapHeaderBytes - kFileHeaderBytes} + uint64_t{bitmapRowBytes(a.lineWidth)} * rows;
    HGLOBAL block = size <= 0xFFFFFFFFu ? GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size)) : 0;
    if (!block) return 0;
    auto* dib = static_cast<uint8_t*>(GlobalLock(block));
    std::copy(header.begin() + kFileHeaderBytes, header.end(), dib);
    regrowPage([&](int16_t g, const uint8_t* cells) {
        // bitmapRowOffset counts from the start of a file, but this block starts at the
        // information header, so the 14 bytes are taken off.
        packBitmapRow(cells, a.lineWidth, dib + bitmapRowOffset(g, a.screenHeight, a.lineWidth, a.drawUpwards) -
                                               kFileHeaderBytes);
        return true;
    });
    GlobalUnlock(block);
    return block;
}

}  // namespace

void copyPictureCommand() {
    HGLOBAL block = pictureBlock();
    if (!block) {
        reportFailure("Not enough memory to copy the picture");
        return;
    }
    if (!OpenClipboard(mainWindow)) {
        GlobalFree(block);
        reportFailure("The clipboard is in use - picture not copied");
        return;
    }
    // Emptying makes the main window the clipboard's owner, which SetClipboardData needs.
    EmptyClipboard();
    // The clipboard takes the block whatever it answers.
    const bool copied = SetClipboardData(CF_DIB, block) != 0;
    CloseClipboard();
    if (!copied) reportFailure("The clipboard did not take the picture");
}
