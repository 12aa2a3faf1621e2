// Indexed-colour PNG, written row by row through zlib: no image is held in
// memory, and nothing but zlib is needed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

#include "files/format/byte_sink.h"
#include "files/format/row_pack.h"

// How hard zlib works. Four-colour rows repeat short runs far more than
// longer strings, so looking for runs only (Z_RLE) costs little in size and
// saves most of the time zlib's usual search takes.
struct PngCompression {
    int level = 1;
    int strategy = Z_RLE;
};
constexpr PngCompression kZlibDefaultCompression{Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY};

class PngWriter {
public:
    // bitDepth 1, 2, 4 or 8; the palette holds 0x00BBGGRR colours, at most
    // 2^bitDepth of them.
    PngWriter(ByteSink& out, uint32_t width, uint32_t height, int bitDepth, std::span<const uint32_t> palette,
              PngCompression compression = {});
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Bytes in one packed row: pixels most significant bits first.
    static size_t rowBytes(uint32_t width, int bitDepth) { return (size_t{width} * size_t(bitDepth) + 7) / 8; }

    // The next row from the top, rowBytes() bytes. False once anything failed.
    bool row(const uint8_t* packed);
    // Ends the picture after its last row; false if rows are missing or a
    // write failed.
    bool finish();

private:
    bool chunk(const char type[4], const uint8_t* data, size_t size);
    bool deflateInto(const uint8_t* data, size_t size, int flush);

    ByteSink& out_;
    uint32_t width_, height_, rowsWritten_ = 0;
    int bitDepth_;
    bool ok_ = true, streamOpen_ = false;
    z_stream stream_{};
    std::vector<uint8_t> idat_;
};
