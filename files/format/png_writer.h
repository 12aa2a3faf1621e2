// Indexed-colour PNG, written row by row: the rows are gathered into bands
// of about kPngBandBytes, each band compressed on its own (on worker
// threads when asked for) and the bands written in order as one zlib
// stream. The bytes do not depend on the number of threads. Memory holds a
// few bands, never the whole image.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "files/format/byte_sink.h"
#include "files/format/row_pack.h"

// Rows go to a band until it holds this many bytes.
constexpr size_t kPngBandBytes = 128 * 1024;

struct PngCompression {
    // Threads that compress, the calling one among them; it also makes the
    // rows, and helps with the bands when it has made enough of them.
    int threads = 1;
};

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
    // write failed. What a worker thread threw (a failed allocation) is
    // thrown here or from row().
    bool finish();

private:
    struct Band;
    class Workers;
    // Bands of pictures written before, kept so that a picture's first
    // bands need no fresh memory, which the system hands out slowly.
    static std::unique_ptr<Band> takeBand();
    static void keepBand(std::unique_ptr<Band> band);
    static std::vector<std::unique_ptr<Band>>& keptBands();

    bool chunk(const char type[4], std::span<const uint8_t> a, std::span<const uint8_t> b = {},
               std::span<const uint8_t> c = {});
    // Makes current_ a new band, its history from the end of `before`.
    void startBand(const Band* before);
    // Writes the bands at the front that are done; with `wait`, all of them.
    bool writeDone(bool wait);

    ByteSink& out_;
    uint32_t width_, height_, rowsWritten_ = 0;
    int bitDepth_;
    size_t rowDistance_;  // bytes from a place in a row to the same place in the next, filter byte included
    bool ok_ = true, headerWritten_ = false;
    uint32_t adler_ = 1;
    std::unique_ptr<Band> current_;
    std::vector<std::unique_ptr<Band>> spare_;
    std::unique_ptr<Workers> workers_;
};
