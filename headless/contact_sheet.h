// Many rules in one picture: a thumbnail per rule in rows of `columns`, the
// rule's code written under each in the built-in digit font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "headless/cli_args.h"
#include "headless/digit_font.h"
#include "headless/picture.h"

struct SheetSpec {
    std::vector<uint32_t> codes;
    PictureSpec look;  // start line, height, colours, orientation and scale of every thumbnail; its rule is unused
    int columns = 10;
};

// Palette indexes of the sheet besides the four states.
constexpr uint8_t kSheetBackground = 4, kSheetInk = 5;
constexpr uint32_t kSheetBackgroundColour = 0xD0D0D0, kSheetInkColour = 0x000000;
constexpr int kSheetGap = 4;                       // pixels around every thumbnail
constexpr int kSheetLabel = kDigitHeight + 4;  // strip under a thumbnail for its code, 2 pixels above and below

// Columns are as wide as a thumbnail or the widest code, whichever is wider,
// so that no code is cut; a thumbnail sits in the middle of its column.
struct SheetLayout {
    int64_t width = 0, height = 0;  // of the whole sheet
    int thumbWidth = 0, thumbHeight = 0, columnWidth = 0;
    int columns = 1, rows = 0;
    int64_t columnLeft(size_t i) const { return kSheetGap + static_cast<int64_t>(i % size_t(columns)) * (columnWidth + kSheetGap); }
    // Top left of thumbnail i.
    int64_t left(size_t i) const { return columnLeft(i) + (columnWidth - thumbWidth) / 2; }
    int64_t top(size_t i) const {
        return kSheetGap + static_cast<int64_t>(i / size_t(columns)) * (thumbHeight + kSheetLabel + kSheetGap);
    }
};

SheetLayout sheetLayout(const SheetSpec& spec);
// Why the sheet cannot be made (too big to hold), or nothing.
std::optional<std::string> sheetLimitProblem(const SheetSpec& spec);

// The sheet as palette indexes, row by row (layout.width bytes a row),
// thumbnails grown on `threads` threads.
std::vector<uint8_t> renderSheet(const SheetSpec& spec, int threads);

// Renders the sheet and writes it to `out` as an indexed PNG.
bool writeSheet(const SheetSpec& spec, int threads, ByteSink& out);
// The same to `path`, whole or not at all; too large for the free space,
// it is refused before the work.
std::optional<Failure> writeSheetFile(const SheetSpec& spec, const std::string& path, int threads);
