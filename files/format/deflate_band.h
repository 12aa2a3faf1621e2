// DEFLATE made for picture rows, fast rather than small. The only matches
// are runs of the byte before (distance 1) and repeats of the row above
// (distance: a row's bytes), taken greedily and coded in one pass with one
// Huffman table per band, made from a sample of the band; or the band
// stored as it is where that is smaller.
//
// A stream is cut into bands compressed apart, on several threads if need
// be, and joined in order: each band but the last ends on a byte boundary,
// as after zlib's sync flush (with an empty stored block where its last
// block does not end on one), and the last band's final block ends the
// stream. A band's matches may reach back into the bands before it, which
// the decoder has already produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The largest distance a DEFLATE match may reach back.
constexpr size_t kDeflateWindow = 32768;

// The zlib stream's first two bytes: DEFLATE with a 32 KiB window, no
// preset dictionary, "fastest" as the level.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};

struct DeflatedBand {
    // The band's raw DEFLATE blocks, whole bytes: the first `size` of the
    // buffer, which is kept for the next band (it only grows).
    std::vector<uint8_t> buffer;
    size_t size = 0;
    uint32_t adler = 1;  // Adler-32 of the band's input alone
    std::span<const uint8_t> bytes() const { return {buffer.data(), size}; }
};

// Compresses the `size` bytes at `data` into `out` (its bytes replaced).
// The `history` bytes just before `data` are the stream's bytes before the
// band (at most kDeflateWindow are used); `rowDistance` is how far back the
// same place in the row above lies (0, or beyond the window: no row
// matches). `last`: the band ends the stream.
void deflateBand(const uint8_t* data, size_t size, size_t history, size_t rowDistance, bool last, DeflatedBand& out);

// The band coder's kernels, the best the CPU runs chosen at start; the bytes
// are the same with each. AVX512 needs its F, BW and VBMI parts.
enum class DeflateKernel { Portable, AVX2, AVX512 };
DeflateKernel activeDeflateKernel();
// Makes k the kernel; false (and nothing changes) where the CPU cannot run it.
bool setDeflateKernel(DeflateKernel k);

// Adler-32 of two pieces joined, from each piece's own.
uint32_t adlerJoin(uint32_t first, uint32_t second, size_t secondSize);
