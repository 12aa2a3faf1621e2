#include "headless/picture.h"

#include <algorithm>
#include <cstring>

#include "files/format/bitmap_file.h"
#include "files/format/png_writer.h"
#include "headless/output_file.h"

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

int64_t pictureWidth(const PictureSpec& spec) { return static_cast<int64_t>(spec.line.size()) * spec.scale; }
int64_t pictureHeight(const PictureSpec& spec) { return int64_t{spec.height} * spec.scale; }

// The line at the picture's scale, in `scaled` when it has to be widened.
const int16_t* atScale(const PictureSpec& spec, const int16_t* cells, std::vector<int16_t>& scaled) {
    if (spec.scale == 1) return cells;
    scaleCells(cells, spec.line.size(), spec.scale, scaled.data());
    return scaled.data();
}

void unpackTwoBitRow(const uint8_t* packed, size_t count, int16_t* cells) {
    for (size_t i = 0; i < count; ++i) cells[i] = static_cast<int16_t>((packed[i / 4] >> (6 - 2 * (i % 4))) & 3);
}

// Rows go to the file where the program's export puts them: bottom-up,
// generation 0 last when drawing downwards, first when drawing upwards.
bool writePictureBmp(const PictureSpec& spec, OutputFile& out) {
    const auto width = static_cast<int16_t>(pictureWidth(spec));
    const auto height = static_cast<int16_t>(pictureHeight(spec));
    const auto header = bitmapHeader(width, height, spec.colours);
    if (!out.write(header.data(), header.size())) return false;
    std::vector<int16_t> scaled(static_cast<size_t>(width));
    std::vector<uint8_t> row(bitmapRowBytes(width));
    bool ok = true;
    growGenerations(spec.rule, spec.line, spec.height, [&](int g, const int16_t* cells) {
        if (!ok) return;
        packBitmapRow(atScale(spec, cells, scaled), width, row.data());
        for (int k = 0; k < spec.scale && ok; ++k) {
            const auto y = static_cast<int16_t>(g * spec.scale + k);
            ok = out.seek(bitmapRowOffset(y, height, width, spec.upwards ? 1 : 0)) && out.write(row.data(), row.size());
        }
    });
    return ok;
}

}  // namespace

std::optional<PictureFormat> formatFromName(const std::string& path) {
    const std::string name = lowerCase(path);
    if (name.ends_with(".png")) return PictureFormat::Png;
    if (name.ends_with(".bmp")) return PictureFormat::Bmp;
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

void scaleCells(const int16_t* cells, size_t count, int scale, int16_t* out) {
    for (size_t i = 0; i < count; ++i, out += scale) std::fill_n(out, scale, cells[i]);
}

bool writePicturePng(const PictureSpec& spec, ByteSink& out, PngCompression compression) {
    const auto width = static_cast<uint32_t>(pictureWidth(spec));
    PngWriter png(out, width, static_cast<uint32_t>(pictureHeight(spec)), 2, spec.colours, compression);
    std::vector<int16_t> scaled(width);
    std::vector<uint8_t> row(PngWriter::rowBytes(width, 2));
    bool ok = true;
    auto emit = [&](const int16_t* cells) {
        packTwoBitRow(atScale(spec, cells, scaled), width, row.data());
        for (int k = 0; k < spec.scale && ok; ++k) ok = png.row(row.data());
    };
    if (!spec.upwards) {
        growGenerations(spec.rule, spec.line, spec.height, [&](int, const int16_t* cells) {
            if (ok) emit(cells);
        });
        return ok && png.finish();
    }
    // Upwards the last generation is the top row: keep the generations,
    // two bits a cell, and write them back to front.
    const size_t cells = spec.line.size(), stride = (cells + 3) / 4;
    std::vector<uint8_t> kept(stride * static_cast<size_t>(spec.height));
    growGenerations(spec.rule, spec.line, spec.height, [&](int g, const int16_t* line) {
        packTwoBitRow(line, cells, kept.data() + stride * static_cast<size_t>(g));
    });
    std::vector<int16_t> line(cells);
    for (int g = spec.height - 1; g >= 0 && ok; --g) {
        unpackTwoBitRow(kept.data() + stride * static_cast<size_t>(g), cells, line.data());
        emit(line.data());
    }
    return ok && png.finish();
}

std::optional<Failure> renderPictureFile(const PictureSpec& spec, const std::string& path) {
    const auto format = formatFromName(path);
    if (!format) return usageFailure("cannot tell the format of '" + path + "': name it .png or .bmp");
    if (auto problem = pictureLimitProblem(spec, *format)) return usageFailure(*problem);
    OutputFile out;
    if (!out.open(path)) return fileFailure(out.error());
    const bool written = *format == PictureFormat::Png ? writePicturePng(spec, out) : writePictureBmp(spec, out);
    // An unfinished picture is never renamed into place.
    if (!written) return fileFailure(out.failed() ? out.error() : "cannot encode " + path);
    if (!out.commit()) return fileFailure(out.error());
    return std::nullopt;
}
