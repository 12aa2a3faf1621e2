#include "files/format/png_writer.h"

#include <cstring>

namespace {

constexpr size_t kIdatBytes = 1 << 16;

void put32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

}  // namespace

PngWriter::PngWriter(ByteSink& out, uint32_t width, uint32_t height, int bitDepth, std::span<const uint32_t> palette,
                     PngCompression compression)
    : out_(out), width_(width), height_(height), bitDepth_(bitDepth), idat_(kIdatBytes) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool depthOk = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    if (!depthOk || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || palette.empty() ||
        palette.size() > (size_t{1} << bitDepth)) {
        ok_ = false;
        return;
    }
    ok_ = out_.write(signature, sizeof signature);
    uint8_t header[13] = {};
    put32(header, width);
    put32(header + 4, height);
    header[8] = static_cast<uint8_t>(bitDepth);
    header[9] = 3;  // indexed colour; compression, filter and interlace stay 0
    chunk("IHDR", header, sizeof header);
    std::vector<uint8_t> rgb;
    for (uint32_t c : palette) rgb.insert(rgb.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    chunk("PLTE", rgb.data(), rgb.size());
    streamOpen_ = deflateInit2(&stream_, compression.level, Z_DEFLATED, 15, 8, compression.strategy) == Z_OK;
    ok_ = ok_ && streamOpen_;
}

PngWriter::~PngWriter() {
    if (streamOpen_) deflateEnd(&stream_);
}

bool PngWriter::chunk(const char type[4], const uint8_t* data, size_t size) {
    if (!ok_) return false;
    uint8_t head[8];
    put32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    uint8_t tail[4];
    put32(tail, static_cast<uint32_t>(crc));
    ok_ = out_.write(head, 8) && (size == 0 || out_.write(data, size)) && out_.write(tail, 4);
    return ok_;
}

// Feeds bytes to zlib; every full output buffer becomes an IDAT chunk.
bool PngWriter::deflateInto(const uint8_t* data, size_t size, int flush) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    for (;;) {
        if (stream_.avail_out == 0) {
            if (stream_.next_out != nullptr && !chunk("IDAT", idat_.data(), idat_.size())) return false;
            stream_.next_out = idat_.data();
            stream_.avail_out = static_cast<uInt>(idat_.size());
        }
        const int status = deflate(&stream_, flush);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) return ok_ = false;
        if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0) break;
    }
    return true;
}

bool PngWriter::row(const uint8_t* packed) {
    if (!ok_ || rowsWritten_ >= height_) return ok_ = false;
    const uint8_t filterNone = 0;
    ok_ = deflateInto(&filterNone, 1, Z_NO_FLUSH) && deflateInto(packed, rowBytes(width_, bitDepth_), Z_NO_FLUSH);
    ++rowsWritten_;
    return ok_;
}

bool PngWriter::finish() {
    if (!ok_ || rowsWritten_ != height_) return ok_ = false;
    if (!deflateInto(nullptr, 0, Z_FINISH)) return false;
    const size_t used = idat_.size() - stream_.avail_out;
    if (used > 0 && !chunk("IDAT", idat_.data(), used)) return false;
    return chunk("IEND", nullptr, 0);
}
