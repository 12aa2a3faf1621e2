#include "files/bitmap_export.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gauge.h"
#include "engine/automaton.h"
#include "files/format/bitmap_file.h"
#include "files/format/png_writer.h"
#include "files/page_rows.h"
#include "program/program.h"

char bitmapFileName[256] = "";
BitmapFileCalls bitmapFileCalls;

namespace {

// Rows are packed into a block and written together, one seek and one write
// for each run of rows that lie next to each other in the file. The widest
// row (32767 cells) is 16384 bytes, so a block holds at least four.
constexpr uint32_t kBlockBytes = 64 * 1024;
uint8_t block[kBlockBytes];

// Tells what failed, and why where the system said. The chosen file is only
// replaced by a complete bitmap, so a file found under its name is the one
// that was there before.
void reportFailure(const char* what, const char* why = nullptr) {
    std::string text = std::string(what) + " error - bitmap not written";
    if (bitmapFileName[0]) text += std::string("\n") + bitmapFileName;
    if (why) text += std::string("\n") + why;
    if (bitmapFileName[0]) {
        HFILE there = _lopen(bitmapFileName, OF_READ);
        if (there != HFILE_ERROR) {
            _lclose(there);
            text += "\nThe file already there is unchanged.";
        }
    }
    MessageBox(GetFocus(), text.c_str(), "Stratile", MB_OK | MB_ICONEXCLAMATION);
}

// The file's bytes go out through the export's file calls.
class FileSink : public ByteSink {
public:
    explicit FileSink(HFILE file) : file_(file) {}
    bool write(const void* data, size_t size) override {
        return size <= UINT_MAX && bitmapFileCalls.write(file_, data, static_cast<UINT>(size)) == size;
    }

private:
    HFILE file_;
};

// The rows written with a progress window; the file is closed afterwards.
WORD writeWithProgress(HFILE file, const char* caption, WORD (*rows)(HFILE, HWND)) {
    if (file == HFILE_ERROR) return 0;
    registerGaugeClass(appInstance);
    HWND progress =
        CreateWindow("GaugeFrame", caption, 0, CW_USEDEFAULT, CW_USEDEFAULT, 300, 95, 0, 0, appInstance, nullptr);
    SendMessage(progress, WM_USER, static_cast<WPARAM>(automaton.screenHeight), 0);
    ShowWindow(progress, SW_SHOWNORMAL);
    UpdateWindow(progress);
    WORD written = rows(file, progress);
    SendMessage(progress, WM_CLOSE, 0, 0);
    // The system may tell of a failed write only now.
    if (_lclose(file) != 0 && written) {
        reportFailure("write", std::strerror(errno));
        written = 0;
    }
    return written;
}

bool namesPng(const char* path) {
    const size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".png") == 0;
}

}  // namespace

WORD writeBitmapRows(HFILE file, HWND progress) {
    AutomatonState& a = automaton;
    const uint32_t rowBytes = bitmapRowBytes(a.lineWidth);
    const uint32_t perBlock = std::max<uint32_t>(1, kBlockBytes / std::max<uint32_t>(1, rowBytes));
    // Drawn downwards, each generation lies one row lower in the file than
    // the one before, so a block fills from its end.
    const bool downwards = a.drawUpwards == 0;

    const auto header = bitmapHeader(a.lineWidth, a.screenHeight, a.colourTable);
    if (bitmapFileCalls.write(file, header.data(), header.size()) != header.size()) {
        reportFailure("write");
        return 0;
    }
    uint32_t filled = 0;
    const bool written = regrowPage([&](int16_t g, const int16_t* cells) {
        if (progress) SendMessage(progress, WM_USER + 2, static_cast<WPARAM>(g), 0);
        uint8_t* row = block + (downwards ? perBlock - 1 - filled : filled) * rowBytes;
        packBitmapRow(cells, a.lineWidth, row);
        ++filled;
        if (filled == perBlock || g == a.screenHeight - 1) {
            // Upwards the rows follow the header and one another: the file
            // position is already right.
            const uint8_t* rows = downwards ? block + (perBlock - filled) * rowBytes : block;
            const LONG lowest = static_cast<LONG>(bitmapRowOffset(g, a.screenHeight, a.lineWidth, 0));
            if (downwards && bitmapFileCalls.seek(file, lowest, FILE_BEGIN) != lowest) {
                reportFailure("seek");
                return false;
            }
            const UINT bytes = filled * rowBytes;
            if (bitmapFileCalls.write(file, rows, bytes) != bytes) {
                reportFailure("write");
                return false;
            }
            filled = 0;
        }
        return true;
    });
    return written ? 1 : 0;
}

WORD writePngRows(HFILE file, HWND progress) {
    AutomatonState& a = automaton;
    const auto width = static_cast<uint32_t>(a.lineWidth);
    const auto height = static_cast<uint32_t>(std::max<int16_t>(a.screenHeight, 0));
    FileSink sink(file);
    PngWriter png(sink, width, height, 2, a.colourTable);
    const size_t rowBytes = PngWriter::rowBytes(width, 2);
    // Drawn upwards, generation 0 is the bottom row, which a PNG stores last:
    // the packed rows are kept (two bits a cell) and written last first.
    const bool upwards = a.drawUpwards != 0;
    std::vector<uint8_t> rows(upwards ? rowBytes * height : rowBytes);
    bool written = regrowPage([&](int16_t g, const int16_t* cells) {
        if (progress) SendMessage(progress, WM_USER + 2, static_cast<WPARAM>(g), 0);
        uint8_t* row = rows.data() + (upwards ? rowBytes * static_cast<size_t>(g) : 0);
        packTwoBitRow(cells, width, row);
        return upwards || png.row(row);
    });
    for (size_t g = height; written && upwards && g-- > 0;) written = png.row(rows.data() + rowBytes * g);
    if (!written || !png.finish()) {
        reportFailure("write");
        return 0;
    }
    return 1;
}

WORD writeBitmap(HFILE file) { return writeWithProgress(file, "writing bitmap", writeBitmapRows); }

WORD writePng(HFILE file) { return writeWithProgress(file, "writing PNG image", writePngRows); }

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
    // Written beside the chosen file, which it replaces only once complete.
    char temporary[512];
    HFILE file = _lcreatReplacement(bitmapFileName, temporary, sizeof temporary);
    if (file == HFILE_ERROR)
        reportFailure("create", std::strerror(errno));
    else if (!(namesPng(bitmapFileName) ? writePng(file) : writeBitmap(file)))
        _lremove(temporary);
    else if (!_lreplace(temporary, bitmapFileName))
        reportFailure("save", std::strerror(errno));
    ShowCursor(FALSE);
    SetCursor(previous);
    automaton.runState = Rerun;
}

void resetBitmapExport() {
    bitmapFileName[0] = 0;
    bitmapFileCalls = BitmapFileCalls{};
}
