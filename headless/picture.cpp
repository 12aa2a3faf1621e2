#include "headless/picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/format/bitmap_file.h"
#include "files/format/png_writer.h"
#include "files/format/queued_sink.h"

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Bitmap rows are handed to the writing thread in blocks of about this
// size; the widest row (32767 pixels) is 16384 bytes. The queue holds four
// blocks: a screen-sized picture waits there whole rather than its rows
// waiting for the writer.
constexpr size_t kBmpBlockBytes = 1024 * 1024;

int64_t pictureWidth(const PictureSpec& spec) { return static_cast<int64_t>(spec.line.size()) * spec.scale; }
int64_t pictureHeight(const PictureSpec& spec) { return int64_t{spec.height} * spec.scale; }

// The line at the picture's scale, in `scaled` when it has to be widened.
const uint8_t* atScale(const PictureSpec& spec, const uint8_t* cells, std::vector<uint8_t>& scaled) {
    if (spec.scale == 1) return cells;
    scaleCells(cells, spec.line.size(), spec.scale, scaled.data());
    return scaled.data();
}

void unpackTwoBitRow(const uint8_t* packed, size_t count, uint8_t* cells) {
    for (size_t i = 0; i < count; ++i) cells[i] = static_cast<uint8_t>((packed[i / 4] >> (6 - 2 * (i % 4))) & 3);
}

// Calls row(cells) for generations height-1 down to 0, the generations kept
// two bits a cell meanwhile.
template <typename Row>
void generationsLastFirst(const PictureSpec& spec, Row&& row) {
    const size_t cells = spec.line.size(), stride = (cells + 3) / 4;
    std::vector<uint8_t> kept(stride * static_cast<size_t>(spec.height));
    growGenerations(spec.rule, spec.line, spec.height, [&](int g, const uint8_t* line) {
        packTwoBitRow(line, cells, kept.data() + stride * static_cast<size_t>(g));
    });
    std::vector<uint8_t> line(cells);
    for (int g = spec.height - 1; g >= 0; --g) {
        unpackTwoBitRow(kept.data() + stride * static_cast<size_t>(g), cells, line.data());
        if (!row(static_cast<const uint8_t*>(line.data()))) return;
    }
}

}  // namespace

std::optional<PictureFormat> formatFromName(const std::string& path) {
    const std::string name = lowerCase(path);
    if (name.ends_with(".png")) return PictureFormat::Png;
    if (name.ends_with(".bmp")) return PictureFormat::Bmp;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return PictureFormat::Png;
    return std::nullopt;
}

std::optional<std::string> pictureLimitProblem(const PictureSpec& spec, PictureFormat format) {
    const int64_t w = pictureWidth(spec), h = pictureHeight(spec);
    if (format == PictureFormat::Bmp && (w > kBitmapMaxSide || h > kBitmapMaxSide))
        return "a bitmap is at most " + std::to_string(kBitmapMaxSide) + " pixels wide and high; this one would be " +
               std::to_string(w) + " x " + std::to_string(h) + " (write a .png instead)";
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return "the picture would be larger than a PNG can hold";
    return std::nullopt;
}

void scaleCells(const uint8_t* cells, size_t count, int scale, uint8_t* out) {
    for (size_t i = 0; i < count; ++i, out += scale) std::fill_n(out, scale, cells[i]);
}

bool writePicturePng(const PictureSpec& spec, ByteSink& out, PngCompression compression) {
    const auto width = static_cast<uint32_t>(pictureWidth(spec));
    PngWriter png(out, width, static_cast<uint32_t>(pictureHeight(spec)), 2, spec.colours, compression);
    std::vector<uint8_t> scaled(width);
    std::vector<uint8_t> row(PngWriter::rowBytes(width, 2));
    bool ok = true;
    auto emit = [&](const uint8_t* cells) {
        packTwoBitRow(atScale(spec, cells, scaled), width, row.data());
        for (int k = 0; k < spec.scale && ok; ++k) ok = png.row(row.data());
        return ok;
    };
    // Upwards the last generation is the top row, which a PNG stores first.
    if (spec.upwards)
        generationsLastFirst(spec, emit);
    else
        growGenerations(spec.rule, spec.line, spec.height, [&](int, const uint8_t* cells) {
            if (ok) emit(cells);
        });
    return ok && png.finish();
}

// Rows go to the file where the program's export puts them: bottom-up,
// generation 0 last when drawing downwards, first when drawing upwards.
// Another thread writes one block of rows while the next is grown.
bool writePictureBmp(const PictureSpec& spec, ByteSink& file) {
    const auto width = static_cast<int16_t>(pictureWidth(spec));
    const auto height = static_cast<int16_t>(pictureHeight(spec));
    QueuedSink out(file);
    const auto header = bitmapHeader(width, height, spec.colours);
    if (!out.write(header.data(), header.size())) return false;
    const size_t rowBytes = bitmapRowBytes(width);
    std::vector<uint8_t> scaled(static_cast<size_t>(width));
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    if (spec.upwards || !out.seekable()) {
        // In file order, each generation's rows one after another; the
        // queue gathers them into blocks.
        auto emit = [&](const uint8_t* cells) {
            packBitmapRow(atScale(spec, cells, scaled), width, row.data());
            for (int k = 0; k < spec.scale && ok; ++k) ok = out.write(row.data(), row.size());
            return ok;
        };
        if (spec.upwards)
            growGenerations(spec.rule, spec.line, spec.height, [&](int, const uint8_t* cells) {
                if (ok) emit(cells);
            });
        else
            generationsLastFirst(spec, emit);
        return out.finish() && ok;
    }
    // Drawn downwards, each row lies one row lower in the file than the one
    // before: a block fills from its end and goes to its place in one write.
    const size_t perBlock = std::max<size_t>(1, kBmpBlockBytes / rowBytes);
    std::vector<uint8_t> block = out.block(perBlock * rowBytes);
    size_t filled = 0;
    int y = 0;  // the next row from the top
    growGenerations(spec.rule, spec.line, spec.height, [&](int, const uint8_t* cells) {
        if (!ok) return;
        const uint8_t* line = atScale(spec, cells, scaled);
        if (spec.scale > 1) packBitmapRow(line, width, row.data());
        for (int k = 0; k < spec.scale && ok; ++k, ++y) {
            uint8_t* slot = block.data() + (perBlock - 1 - filled) * rowBytes;
            if (spec.scale > 1)
                std::memcpy(slot, row.data(), rowBytes);
            else
                packBitmapRow(line, width, slot);
            if (++filled < perBlock && y + 1 < height) continue;
            ok = out.writeBlock(std::exchange(block, {}), (perBlock - filled) * rowBytes, filled * rowBytes,
                                bitmapRowOffset(static_cast<int16_t>(y), height, width, 0));
            filled = 0;
            if (ok && y + 1 < height) block = out.block(perBlock * rowBytes);
        }
    });
    return out.finish() && ok;
}

uint64_t pictureRawBytes(const PictureSpec& spec, PictureFormat format) {
    const auto width = static_cast<uint64_t>(pictureWidth(spec)), height = static_cast<uint64_t>(pictureHeight(spec));
    if (format == PictureFormat::Bmp) return kBitmapHeaderBytes + height * bitmapRowBytes(static_cast<int16_t>(width));
    return height * (1 + (2 * width + 7) / 8);  // a filter byte and two bits a pixel per row
}

std::optional<Failure> roomFor(const OutputFile& out, uint64_t bytes, const char* what) {
    const std::optional<uint64_t> free = out.freeSpace();
    if (!free || bytes <= *free) return std::nullopt;
    return fileFailure(std::string(what) + " needs up to " + std::to_string(bytes) +
                       " bytes (its raw pixel size), but the file system of " + out.path() + " has " +
                       std::to_string(*free) + " bytes free");
}

std::optional<Failure> renderPictureFile(const PictureSpec& spec, const std::string& path, int threads) {
    const auto format = formatFromName(path);
    if (!format) return usageFailure("cannot tell the format of '" + path + "': name it .png or .bmp");
    if (auto problem = pictureLimitProblem(spec, *format)) return usageFailure(*problem);
    OutputFile out;
    if (!out.open(path)) return fileFailure(out.message());
    if (auto f = roomFor(out, pictureRawBytes(spec, *format), "the picture")) return f;
    const bool written =
        *format == PictureFormat::Png ? writePicturePng(spec, out, {threads}) : writePictureBmp(spec, out);
    // An unfinished picture is never put in place.
    if (!written) return fileFailure(out.failed() ? out.message() : "cannot encode " + path);
    if (!out.commit()) return fileFailure(out.message());
    return std::nullopt;
}
