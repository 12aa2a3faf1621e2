#include "files/format/queued_sink.h"

#include "files/format/worker_pool.h"

#include <cstring>
#include <utility>

namespace {

// Blocks waiting at most; the caller waits beyond.
constexpr size_t kQueuedBlocks = 4;

// Buffers of sinks gone, kept so that the next one's blocks need no fresh
// memory, which the system hands out slowly, page by page.
constexpr size_t kKeptBuffers = kQueuedBlocks + 2, kKeptBufferBytes = size_t{1} << 20;
std::mutex keptMutex;
std::vector<std::vector<uint8_t>> kept;

std::vector<uint8_t> takeBuffer() {
    std::lock_guard lock(keptMutex);
    if (kept.empty()) return {};
    std::vector<uint8_t> buffer = std::move(kept.back());
    kept.pop_back();
    return buffer;
}

void keepBuffer(std::vector<uint8_t> buffer) {
    std::lock_guard lock(keptMutex);
    if (kept.size() < kKeptBuffers && buffer.size() > 0 && buffer.capacity() <= kKeptBufferBytes)
        kept.push_back(std::move(buffer));
}

}  // namespace

QueuedSink::QueuedSink(ByteSink& out, size_t blockBytes) : out_(out), blockBytes_(std::max<size_t>(blockBytes, 1)) {
    direct_ = WorkerPool::shared().reserve(1) < 1;
}

QueuedSink::~QueuedSink() {
    std::unique_lock lock(mutex_);
    stop_ = true;
    for (Block& b : queue_) spare_.push_back(std::move(b.buffer));
    queue_.clear();
    WorkerPool::shared().waitHelping(lock, room_, [this] { return !draining_; });
    keepBuffer(std::move(current_.buffer));
    for (auto& buffer : spare_) keepBuffer(std::move(buffer));
}

bool QueuedSink::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::vector<uint8_t> QueuedSink::spareBuffer() {
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            std::vector<uint8_t> buffer = std::move(spare_.back());
            spare_.pop_back();
            return buffer;
        }
    }
    return takeBuffer();
}

bool QueuedSink::write(const void* data, size_t size) {
    if (direct_) return out_.write(data, size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        if (current_.buffer.size() < blockBytes_) {
            if (current_.buffer.empty()) current_.buffer = spareBuffer();
            if (current_.buffer.size() < blockBytes_) current_.buffer.resize(blockBytes_);
        }
        const size_t part = std::min(size, blockBytes_ - current_.size);
        std::memcpy(current_.buffer.data() + current_.size, bytes, part);
        current_.size += part;
        bytes += part;
        size -= part;
        if (current_.size == blockBytes_ && !send(std::exchange(current_, Block{}))) return false;
    }
    return !failed();
}

bool QueuedSink::seek(uint64_t offset) {
    if (direct_) return out_.seek(offset);
    if (!out_.seekable()) return false;
    if (current_.size > 0 && !send(std::exchange(current_, Block{}))) return false;
    current_.at = offset;
    return !failed();
}

std::vector<uint8_t> QueuedSink::block(size_t size) {
    std::vector<uint8_t> buffer = direct_ ? std::vector<uint8_t>{} : spareBuffer();
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

bool QueuedSink::writeBlock(std::vector<uint8_t> buffer, size_t from, size_t size, std::optional<uint64_t> at) {
    if (direct_) return (!at || out_.seek(*at)) && out_.write(buffer.data() + from, size);
    if (at && !out_.seekable()) return false;
    // What write() gathered goes first; a seek after it places this block.
    if (current_.size > 0 && !send(std::exchange(current_, Block{}))) return false;
    if (!at) at = current_.at;
    current_.at.reset();
    return send(Block{at, std::move(buffer), from, size});
}

// Hands a block on, waiting while the queue is full; a drain job goes to the
// pool unless one is under way. The caller sleeps rather than help: a
// caller that took the drain job itself would write every queued block
// before growing the next, and nothing would overlap.
bool QueuedSink::send(Block block) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return failed_ || queue_.size() < kQueuedBlocks; });
    if (failed_) return false;
    queue_.push_back(std::move(block));
    const bool start = !draining_;
    draining_ = true;
    lock.unlock();
    if (start) WorkerPool::shared().submit([this] { drain(); });
    return true;
}

// Writes the queued blocks in order until none is left.
void QueuedSink::drain() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty() && !stop_) {
        Block block = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        bool ok = false;
        try {
            ok = (!block.at || out_.seek(*block.at)) && out_.write(block.buffer.data() + block.from, block.size);
        } catch (...) {
            // A failed allocation in the other sink: a failed write.
        }
        lock.lock();
        if (!ok) {
            failed_ = true;
            for (Block& b : queue_) spare_.push_back(std::move(b.buffer));
            queue_.clear();
        }
        spare_.push_back(std::move(block.buffer));
        room_.notify_all();
    }
    draining_ = false;
    room_.notify_all();
}

bool QueuedSink::finish() {
    if (direct_) return true;
    if ((current_.size > 0 || current_.at) && !send(std::exchange(current_, Block{}))) return false;
    std::unique_lock lock(mutex_);
    WorkerPool::shared().waitHelping(lock, room_, [this] { return failed_ || (queue_.empty() && !draining_); });
    return !failed_;
}
