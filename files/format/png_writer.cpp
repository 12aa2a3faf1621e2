#include "files/format/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "files/format/deflate_band.h"
#include "files/format/worker_pool.h"

namespace {

// Larger IDAT chunks are split; PNG allows up to 2^31 - 1 bytes.
constexpr size_t kMaxChunkBytes = size_t{1} << 30;

void put32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

}  // namespace

// Rows gathered for one band: the bytes of the stream just before it (its
// history, for matches), then its own.
struct PngWriter::Band {
    std::vector<uint8_t> bytes;
    size_t history = 0;
    bool last = false;
    DeflatedBand result;
    std::exception_ptr failure;
    bool done = false;

    void compress(size_t rowDistance) {
        try {
            deflateBand(bytes.data() + history, bytes.size() - history, history, rowDistance, last, result);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

// Bands in stream order, compressed by the shared worker threads (or on
// the spot, with one thread) and taken from the front once done.
class PngWriter::Workers {
public:
    Workers(int threads, size_t rowDistance) : rowDistance_(rowDistance) {
        parallel_ = threads > 1 && pool_.reserve(threads - 1) > 0;
        limit_ = 2 * static_cast<size_t>(std::max(threads, 1)) + 1;
    }
    // The bands' jobs refer to them: all must have ended.
    ~Workers() {
        std::unique_lock lock(mutex_);
        waitFor(lock, [this] { return pending_ == 0; });
    }

    void submit(std::unique_ptr<Band> band) {
        Band* b = band.get();
        if (!parallel_) {
            b->compress(rowDistance_);
            b->done = true;
        }
        std::lock_guard lock(mutex_);
        bands_.push_back(std::move(band));
        if (!parallel_) return;
        ++pending_;
        pool_.submit([this, b] {
            b->compress(rowDistance_);
            std::lock_guard inner(mutex_);
            b->done = true;
            --pending_;
            done_.notify_all();
        });
    }

    // Too many bands waiting or in work: the caller should help.
    bool full() {
        std::lock_guard lock(mutex_);
        return bands_.size() >= limit_;
    }
    void help() { pool_.runOne(); }

    // The first band once done, or null when it is not (and `wait` is false)
    // or there is none. Waiting, the calling thread compresses bands itself.
    std::unique_ptr<Band> front(bool wait) {
        std::unique_lock lock(mutex_);
        if (bands_.empty()) return nullptr;
        if (!bands_.front()->done) {
            if (!wait) return nullptr;
            waitFor(lock, [this] { return bands_.front()->done; });
        }
        auto band = std::move(bands_.front());
        bands_.pop_front();
        return band;
    }

private:
    template <typename Ready>
    void waitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
        pool_.waitHelping(lock, done_, ready);
    }

    WorkerPool& pool_ = WorkerPool::shared();
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Band>> bands_;
    size_t pending_ = 0, limit_ = 3;
    bool parallel_ = false;
    size_t rowDistance_;
};

PngWriter::PngWriter(ByteSink& out, uint32_t width, uint32_t height, int bitDepth, std::span<const uint32_t> palette,
                     PngCompression compression)
    : out_(out), width_(width), height_(height), bitDepth_(bitDepth), rowDistance_(rowBytes(width, bitDepth) + 1) {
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
    chunk("IHDR", header);
    std::vector<uint8_t> rgb;
    for (uint32_t c : palette) rgb.insert(rgb.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    chunk("PLTE", rgb);
    workers_ = std::make_unique<Workers>(compression.threads, rowDistance_);
    startBand(nullptr);
}

PngWriter::~PngWriter() {
    workers_.reset();  // the bands still in work go with them
    if (current_) keepBand(std::move(current_));
    for (auto& band : spare_) keepBand(std::move(band));
}

namespace {

constexpr size_t kKeptBands = 16;
// A band larger than this (a few enormous rows) is not kept.
constexpr size_t kKeptBandBytes = size_t{4} << 20;

std::mutex keptMutex;

}  // namespace

std::vector<std::unique_ptr<PngWriter::Band>>& PngWriter::keptBands() {
    static std::vector<std::unique_ptr<Band>> kept;
    return kept;
}

std::unique_ptr<PngWriter::Band> PngWriter::takeBand() {
    std::lock_guard lock(keptMutex);
    auto& kept = keptBands();
    if (kept.empty()) return std::make_unique<Band>();
    auto band = std::move(kept.back());
    kept.pop_back();
    return band;
}

void PngWriter::keepBand(std::unique_ptr<Band> band) {
    const size_t bytes = band->bytes.capacity() + band->result.buffer.capacity();
    std::lock_guard lock(keptMutex);
    auto& kept = keptBands();
    if (kept.size() < kKeptBands && bytes <= kKeptBandBytes) kept.push_back(std::move(band));
}

bool PngWriter::chunk(const char type[4], std::span<const uint8_t> a, std::span<const uint8_t> b,
                      std::span<const uint8_t> c) {
    if (!ok_) return false;
    uint8_t head[8];
    put32(head, static_cast<uint32_t>(a.size() + b.size() + c.size()));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    // (libdeflate's checksums give their start value for a null buffer.)
    for (auto part : {a, b, c})
        if (!part.empty()) crc = libdeflate_crc32(crc, part.data(), part.size());
    uint8_t tail[4];
    put32(tail, crc);
    ok_ = out_.write(head, 8);
    for (auto part : {a, b, c}) ok_ = ok_ && (part.empty() || out_.write(part.data(), part.size()));
    ok_ = ok_ && out_.write(tail, 4);
    return ok_;
}

// A new band starts with the end of the one before, as far back as a match
// may reach: the row above, or the byte before when rows are too long.
void PngWriter::startBand(const Band* before) {
    // A band written is used again, its buffers as large as they grew.
    if (spare_.empty()) {
        current_ = takeBand();
    } else {
        current_ = std::move(spare_.back());
        spare_.pop_back();
    }
    const size_t reach = rowDistance_ <= kDeflateWindow ? rowDistance_ : 1;
    current_->bytes.reserve(kPngBandBytes + rowDistance_ + reach);
    current_->history = before ? std::min(reach, before->bytes.size()) : 0;
    current_->last = current_->done = false;
    current_->failure = nullptr;
    if (before)
        current_->bytes.assign(before->bytes.end() - static_cast<std::ptrdiff_t>(current_->history),
                               before->bytes.end());
    else
        current_->bytes.clear();
}

bool PngWriter::row(const uint8_t* packed) {
    if (!ok_ || rowsWritten_ >= height_) return ok_ = false;
    std::vector<uint8_t>& bytes = current_->bytes;
    bytes.push_back(0);  // filter: none
    bytes.insert(bytes.end(), packed, packed + rowBytes(width_, bitDepth_));
    ++rowsWritten_;
    if (rowsWritten_ < height_ && bytes.size() - current_->history >= kPngBandBytes) {
        std::unique_ptr<Band> full = std::move(current_);
        startBand(full.get());
        workers_->submit(std::move(full));
        if (workers_->full()) workers_->help();
        return writeDone(false);
    }
    return ok_;
}

bool PngWriter::writeDone(bool wait) {
    while (ok_) {
        std::unique_ptr<Band> band = workers_->front(wait);
        if (!band) break;
        if (band->failure) std::rethrow_exception(band->failure);
        adler_ = adlerJoin(adler_, band->result.adler, band->bytes.size() - band->history);
        std::span<const uint8_t> head, data(band->result.bytes()), trailer;
        if (!headerWritten_) head = kZlibHeader;
        headerWritten_ = true;
        uint8_t check[4];
        if (band->last) {
            put32(check, adler_);
            trailer = check;
        }
        // Chunks of at most kMaxChunkBytes; the header goes with the first,
        // the checksum with the last.
        do {
            const size_t part = std::min(data.size(), kMaxChunkBytes);
            const bool end = part == data.size();
            if (!chunk("IDAT", head, data.first(part), end ? trailer : std::span<const uint8_t>{})) return false;
            head = {};
            data = data.subspan(part);
        } while (!data.empty());
        spare_.push_back(std::move(band));
    }
    return ok_;
}

bool PngWriter::finish() {
    if (!ok_ || rowsWritten_ != height_ || !current_) return ok_ = false;
    current_->last = true;
    workers_->submit(std::move(current_));
    if (!writeDone(true)) return false;
    return chunk("IEND", {});
}
