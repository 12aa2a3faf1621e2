// One picture of one rule: generation 0 is the start line, each row the next
// generation, grown with the engine's step and written as PNG or as the
// program's four-bit bitmap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "files/format/byte_sink.h"
#include "files/format/output_file.h"
#include "files/format/png_writer.h"
#include "headless/cli_args.h"

struct PictureSpec {
    RuleTable rule{};
    ColourTable colours{};
    std::vector<int16_t> line;  // generation 0, states 0..3; its size (2..32767) is the width
    int height = 0;             // generations 0..height-1, one row each
    bool upwards = false;       // generation 0 at the bottom, as Draw Upwards draws
    int scale = 1;              // each cell scale x scale pixels
};

enum class PictureFormat { Png, Bmp };
// By the file name's extension, in any letter case; a name without one that
// is a device or FIFO (/dev/null, /dev/stdout) gets a PNG.
std::optional<PictureFormat> formatFromName(const std::string& path);

// Largest side of a bitmap: the program's format keeps sizes in 16 bits.
constexpr int64_t kBitmapMaxSide = 32767;
// Why the picture cannot be written in this format, or nothing.
std::optional<std::string> pictureLimitProblem(const PictureSpec& spec, PictureFormat format);

// Calls row(g, cells) for generations g = 0 .. height-1 in order, cells
// (const uint8_t*, states 0..3) one byte each.
template <typename RowFn>
void growGenerations(const RuleTable& rule, const std::vector<int16_t>& line, int height, RowFn&& row);

// Each cell `scale` times in a row: count * scale cells.
void scaleCells(const uint8_t* cells, size_t count, int scale, uint8_t* out);

// The picture as a two-bit indexed PNG with the four state colours.
bool writePicturePng(const PictureSpec& spec, ByteSink& out, PngCompression compression = {});
// The picture as the program's four-bit bitmap. Rows are placed with seeks
// where `out` can seek; elsewhere (a FIFO) they are kept and written in
// file order.
bool writePictureBmp(const PictureSpec& spec, ByteSink& out);

// The bytes of the picture's pixels as the format stores them uncompressed:
// the bitmap's whole size, or what a PNG holds before compression.
uint64_t pictureRawBytes(const PictureSpec& spec, PictureFormat format);
// Refuses a file of about `bytes` that would not fit the free space of the
// file system `out` writes to, saying both figures.
std::optional<Failure> roomFor(const OutputFile& out, uint64_t bytes, const char* what);

// Writes the picture to `path` in the format its extension names, whole or
// not at all; too large for the free space, it is refused before the work.
// Nothing when it worked.
// A PNG is compressed on `threads` threads.
std::optional<Failure> renderPictureFile(const PictureSpec& spec, const std::string& path, int threads = 1);

#include "headless/picture_grow.h"
