/*
 * Lays out, renders and writes a contact sheet. sheetLayout derives every size from the spec, and
 * sheetLimitProblem refuses sheets too large to hold. renderSheet grows each rule's thumbnail into
 * one shared canvas of palette indexes, one thumbnail per task across threads, and writeSheet
 * packs it four bits a pixel into a PNG. writeSheetFile checks name, size and free space before
 * committing a complete file.
 */
#include "headless/contact_sheet.h"

#include <cstring>
#include <iterator>

#include "engine/rule_code.h"
#include "files/format/png_writer.h"
#include "headless/parallel.h"

namespace {

// Larger canvases are refused rather than allocated.
constexpr int64_t kSheetMaxBytes = int64_t{1} << 31;

// Thumbnail i and its label, straight into its own part of the canvas.
void drawThumbnail(const SheetSpec& spec, const SheetLayout& layout, size_t i, uint8_t* canvas) {
    const size_t stride = static_cast<size_t>(layout.width);
    const auto left = static_cast<size_t>(layout.left(i));
    const auto top = static_cast<size_t>(layout.top(i));
    const PictureSpec& look = spec.look;
    const size_t cells = look.line.size(), k = static_cast<size_t>(look.scale);
    growGenerations(ruleFromCode(spec.codes[i]), look.line, look.height, [&](int g, const uint8_t* line) {
        // Drawn upwards, generation 0 lands in the last row: with height 5, generation 1 goes to
        // row 3.
        const int row = look.upwards ? look.height - 1 - g : g;
        uint8_t* first = canvas + (top + static_cast<size_t>(row) * k) * stride + left;
        // Each cell becomes a k by k block: its value, masked to 0-3, fills k bytes of the first
        // pixel row, and that row is then copied to the k-1 rows below. Cells 0, 2, 1 at scale 2
        // give two rows reading 0 0 2 2 1 1.
        for (size_t c = 0; c < cells; ++c) std::memset(first + c * k, line[c] & 3, k);
        for (size_t r = 1; r < k; ++r) std::memcpy(first + r * stride, first, cells * k);
    });
    const std::string label = std::to_string(spec.codes[i]);
    const auto column = static_cast<size_t>(layout.columnLeft(i));
    // Drawn within its own column, which another thread never touches.
    drawDigits(label, (layout.columnWidth - digitTextWidth(label)) / 2, static_cast<int>(top) + layout.thumbHeight + 2,
               kSheetInk, canvas + column, layout.columnWidth, static_cast<int>(layout.height), stride);
}

}  // namespace

SheetLayout sheetLayout(const SheetSpec& spec) {
    SheetLayout l;
    l.thumbWidth = static_cast<int>(spec.look.line.size()) * spec.look.scale;
    l.thumbHeight = spec.look.height * spec.look.scale;
    l.columnWidth = l.thumbWidth;
    // A code wider than the thumbnail widens every column, since all columns share one width.
    for (uint32_t code : spec.codes) l.columnWidth = std::max(l.columnWidth, digitTextWidth(std::to_string(code)));
    // A columns value of zero or less becomes one, which keeps the divisions here and in
    // SheetLayout from dividing by zero; 23 codes in 10 columns then round up to 3 rows.
    l.columns = std::max(1, spec.columns);
    l.rows = static_cast<int>((spec.codes.size() + size_t(l.columns) - 1) / size_t(l.columns));
    l.width = kSheetGap + int64_t{l.columns} * (l.columnWidth + kSheetGap);
    l.height = kSheetGap + int64_t{l.rows} * (l.thumbHeight + kSheetLabel + kSheetGap);
    return l;
}

std::optional<std::string> sheetLimitProblem(const SheetSpec& spec) {
    if (spec.codes.empty()) return "no rules for the contact sheet";
    // The larger side of a thumbnail times the scale must fit an int, checked before sheetLayout
    // multiplies them in int.
    const int64_t side = int64_t{spec.look.scale} * std::max<int64_t>(spec.look.height, int64_t(spec.look.line.size()));
    if (side > 0x7FFFFFFF) return "the thumbnails would be too large";
    const SheetLayout l = sheetLayout(spec);
    // Width and height each fit 31 bits, and the canvas, one byte a pixel, is at most 2^31 bytes.
    if (l.width > 0x7FFFFFFF || l.height > 0x7FFFFFFF || l.width * l.height > kSheetMaxBytes)
        return "the contact sheet would be " + std::to_string(l.width) + " x " + std::to_string(l.height) +
               " pixels, more than this program holds in memory (2 GiB); use fewer rules or smaller thumbnails";
    return std::nullopt;
}

std::vector<uint8_t> renderSheet(const SheetSpec& spec, int threads) {
    const SheetLayout layout = sheetLayout(spec);
    // The canvas starts as background, so the gaps and label strips need no drawing.
    std::vector<uint8_t> canvas(static_cast<size_t>(layout.width * layout.height), kSheetBackground);
    forEachIndex(spec.codes.size(), threads, [&](size_t i) { drawThumbnail(spec, layout, i, canvas.data()); });
    return canvas;
}

bool writeSheet(const SheetSpec& spec, int threads, ByteSink& out) {
    const SheetLayout layout = sheetLayout(spec);
    const std::vector<uint8_t> canvas = renderSheet(spec, threads);
    const uint32_t palette[] = {spec.look.colours[0], spec.look.colours[1], spec.look.colours[2],
                                spec.look.colours[3], kSheetBackgroundColour, kSheetInkColour};
    // The colours fit four bits a pixel: half the bytes of eight to pack
    // and compress, and a smaller file.
    static_assert(std::size(palette) <= 16);
    const auto width = static_cast<uint32_t>(layout.width);
    PngWriter png(out, width, static_cast<uint32_t>(layout.height), 4, palette, {threads});
    std::vector<uint8_t> row(PngWriter::rowBytes(width, 4));
    bool ok = true;
    // Rows stop at the first one the writer refuses, and finish is then skipped.
    for (int64_t y = 0; y < layout.height && ok; ++y) {
        packFourBitRow(canvas.data() + y * layout.width, width, row.data());
        ok = png.row(row.data());
    }
    return ok && png.finish();
}

std::optional<Failure> writeSheetFile(const SheetSpec& spec, const std::string& path, int threads) {
    if (formatFromName(path) != PictureFormat::Png)
        return usageFailure("a contact sheet is written as PNG: name it .png, not '" + path + "'");
    if (auto problem = sheetLimitProblem(spec)) return usageFailure(*problem);
    // The file first: a folder that is not there is told before the work.
    OutputFile out;
    if (!out.open(path)) return fileFailure(out.message());
    const SheetLayout layout = sheetLayout(spec);
    // Raw image data: the packed bytes of each row plus one filter byte, weighed against the free
    // space before any rendering.
    const auto raw = static_cast<uint64_t>(layout.height) * (PngWriter::rowBytes(static_cast<uint32_t>(layout.width), 4) + 1);
    if (auto f = roomFor(out, raw, "the contact sheet")) return f;
    // An encoding failure is told from a write failure by asking the file whether it failed.
    if (!writeSheet(spec, threads, out)) return fileFailure(out.failed() ? out.message() : "cannot encode " + path);
    if (!out.commit()) return fileFailure(out.message());
    return std::nullopt;
}
