#include "files/bitmap_export.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "controls/gauge.h"
#include "engine/automaton.h"
#include "files/format/bitmap_file.h"
#include "files/format/png_writer.h"
#include "files/format/queued_sink.h"
#include "files/page_rows.h"
#include "program/program.h"

char bitmapFileName[256] = "";

namespace {

// Rows are packed into a block and written together, one seek and one write
// for each run of rows that lie next to each other in the file. The widest
// row (32767 cells) is 16384 bytes, so a block holds at least 64. Blocks
// this large let a whole screen's picture wait in the writer's queue, so
// the rows are grown without the caller waiting for the writer and waking
// it block by block, which cost more than the writing itself.
constexpr uint32_t kBlockBytes = 1024 * 1024;

// Threads that compress a PNG: all cores.
int exportThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

bool namesPng(const char* path) {
    const size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".png") == 0;
}

const char* stepName(OutputStep step) {
    switch (step) {
    case OutputStep::Create: return "create";
    case OutputStep::Seek: return "seek";
    case OutputStep::Replace: return "save";
    default: return "write";
    }
}

// A path, or the system's reason for a failure, as text for a message.
std::string shown(const char* system) {
    std::string text(std::strlen(system) + 1, '\0');
    text.resize(static_cast<size_t>(SystemToAnsi(system, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Says what failed, the file's name and the system's reason, each on a line
// of its own. The chosen file is only replaced by a complete picture, so a
// file found under its name is the one that was there before.
void reportFailure(const OutputFile& file, const char* otherReason = nullptr) {
    std::string text = std::string(stepName(file.failedStep())) + " error - " +
                       (namesPng(bitmapFileName) ? "PNG image" : "bitmap") + " not written";
    if (bitmapFileName[0]) text.append("\n").append(shown(bitmapFileName));
    if (file.failed()) text.append("\n").append(shown(file.reason().c_str()));
    else if (otherReason) text.append("\n").append(shown(otherReason));
    if (bitmapFileName[0]) {
        HFILE there = _lopen(bitmapFileName, OF_READ);
        if (there != HFILE_ERROR) {
            _lclose(there);
            text += "\nThe file already there is unchanged.";
        }
    }
    MessageBox(GetFocus(), text.c_str(), "Stratile", MB_OK | MB_ICONEXCLAMATION);
}

// The rows written with a progress window, then the file put in place; a
// failure is told only once the progress window has gone.
WORD writeWithProgress(OutputFile* file, const char* caption, bool (*rows)(ByteSink&, HWND)) {
    if (file == nullptr) return 0;
    registerGaugeClass(appInstance);
    HWND progress =
        CreateWindow("GaugeFrame", caption, 0, CW_USEDEFAULT, CW_USEDEFAULT, 300, 95, 0, 0, appInstance, nullptr);
    SendMessage(progress, WM_USER, static_cast<WPARAM>(automaton.screenHeight), 0);
    ShowWindow(progress, SW_SHOWNORMAL);
    UpdateWindow(progress);
    bool written = false;
    const char* reason = nullptr;
    try {
        written = rows(*file, progress);
    } catch (const std::bad_alloc&) {
        reason = "Not enough memory";
    }
    SendMessage(progress, WM_CLOSE, 0, 0);
    written = written && file->commit();
    if (written) return 1;
    file->discard();
    reportFailure(*file, reason);
    return 0;
}

}  // namespace

bool writeBitmapRows(ByteSink& file, HWND progress) {
    AutomatonState& a = automaton;
    // The system writes one block while the next is grown and packed.
    QueuedSink out(file);
    const uint32_t rowBytes = bitmapRowBytes(a.lineWidth);
    const uint32_t height = static_cast<uint32_t>(std::max<int16_t>(a.screenHeight, 0));
    // Drawn downwards, each generation lies one row lower in the file than
    // the one before, so a block fills from its end. A file that cannot seek
    // (a FIFO) gets the whole picture as one block, in file order.
    const bool downwards = a.drawUpwards == 0;
    uint32_t perBlock = std::max<uint32_t>(1, kBlockBytes / std::max<uint32_t>(1, rowBytes));
    if (downwards && !out.seekable()) perBlock = std::max<uint32_t>(1, height);
    // Each block is packed in place and handed to the writing thread whole.
    std::vector<uint8_t> block = out.block(size_t{perBlock} * rowBytes);

    const auto header = bitmapHeader(a.lineWidth, a.screenHeight, a.colourTable);
    if (!out.write(header.data(), header.size())) return false;
    uint64_t position = header.size();
    uint32_t filled = 0;
    const bool grown = regrowPage([&](int16_t g, const uint8_t* cells) {
        if (progress) SendMessage(progress, WM_USER + 2, static_cast<WPARAM>(g), 0);
        packBitmapRow(cells, a.lineWidth, block.data() + size_t{downwards ? perBlock - 1 - filled : filled} * rowBytes);
        if (++filled < perBlock && g != a.screenHeight - 1) return true;
        // Upwards the rows follow the header and one another: the file
        // position is already right.
        const size_t from = downwards ? size_t{perBlock - filled} * rowBytes : 0;
        const uint64_t at = downwards ? bitmapRowOffset(g, a.screenHeight, a.lineWidth, 0) : position;
        const size_t bytes = size_t{filled} * rowBytes;
        if (!out.writeBlock(std::exchange(block, {}), from, bytes, at != position ? std::optional(at) : std::nullopt))
            return false;
        position = at + bytes;
        filled = 0;
        if (g != a.screenHeight - 1) block = out.block(size_t{perBlock} * rowBytes);
        return true;
    });
    return out.finish() && grown;
}

bool writePngRows(ByteSink& out, HWND progress) {
    AutomatonState& a = automaton;
    const auto width = static_cast<uint32_t>(a.lineWidth);
    const auto height = static_cast<uint32_t>(std::max<int16_t>(a.screenHeight, 0));
    PngWriter png(out, width, height, 2, a.colourTable, {exportThreads()});
    const size_t rowBytes = PngWriter::rowBytes(width, 2);
    // Drawn upwards, generation 0 is the bottom row, which a PNG stores last:
    // the packed rows are kept (two bits a cell) and written last first.
    const bool upwards = a.drawUpwards != 0;
    std::vector<uint8_t> rows(upwards ? rowBytes * height : rowBytes);
    bool written = regrowPage([&](int16_t g, const uint8_t* cells) {
        if (progress) SendMessage(progress, WM_USER + 2, static_cast<WPARAM>(g), 0);
        uint8_t* row = rows.data() + (upwards ? rowBytes * static_cast<size_t>(g) : 0);
        packTwoBitRow(cells, width, row);
        return upwards || png.row(row);
    });
    for (size_t g = height; written && upwards && g-- > 0;) written = png.row(rows.data() + rowBytes * g);
    return written && png.finish();
}

WORD writeBitmap(OutputFile* file) { return writeWithProgress(file, "writing bitmap", writeBitmapRows); }

WORD writePng(OutputFile* file) { return writeWithProgress(file, "writing PNG image", writePngRows); }

void bitmapCommand() {
    bitmapFileName[0] = 0;
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = mainWindow;
    ofn.lpstrFilter = "Bitmap files (*.BMP)\0*.BMP\0All files (*.*)\0*.*\0PNG images (*.png)\0*.png\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = bitmapFileName;
    ofn.nMaxFile = sizeof bitmapFileName;
    ofn.lpstrDefExt = "BMP";
    ofn.Flags = OFN_HIDEREADONLY | OFN_CREATEPROMPT;
    if (!GetSaveFileName(&ofn)) return;

    HFILE existing = _lopen(bitmapFileName, OF_READ);
    if (existing != HFILE_ERROR) {
        _lclose(existing);
        if (MessageBox(GetFocus(), "Bitmap exists already, replace?", "Stratile", MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            return;
    }

    HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
    ShowCursor(TRUE);
    // Complete or nothing: the chosen file is replaced only by a whole picture.
    OutputFile file;
    if (!file.open(bitmapFileName, {.waitForReader = false}))
        reportFailure(file);
    else if (namesPng(bitmapFileName))
        writePng(&file);
    else
        writeBitmap(&file);
    ShowCursor(FALSE);
    SetCursor(previous);
    automaton.runState = Rerun;
}

void resetBitmapExport() { bitmapFileName[0] = 0; }
