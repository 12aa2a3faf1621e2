#include "files/format/queued_sink.h"

#include "files/format/worker_pool.h"

#include <cstring>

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
    if (kept.size() < kKeptBuffers && buffer.capacity() <= kKeptBufferBytes) {
        buffer.clear();
        kept.push_back(std::move(buffer));
    }
}

}  // namespace

QueuedSink::QueuedSink(ByteSink& out, size_t blockBytes) : out_(out), blockBytes_(std::max<size_t>(blockBytes, 1)) {
    direct_ = WorkerPool::shared().reserve(1) < 1;
    current_.bytes = takeBuffer();
    current_.bytes.reserve(blockBytes_);
}

QueuedSink::~QueuedSink() {
    {
        std::unique_lock lock(mutex_);
        stop_ = true;
        queue_.clear();
        WorkerPool::shared().waitHelping(lock, room_, [this] { return !draining_; });
    }
    keepBuffer(std::move(current_.bytes));
    for (auto& buffer : spare_) keepBuffer(std::move(buffer));
}

bool QueuedSink::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

bool QueuedSink::write(const void* data, size_t size) {
    if (direct_) return out_.write(data, size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const size_t part = std::min(size, blockBytes_ - current_.bytes.size());
        current_.bytes.insert(current_.bytes.end(), bytes, bytes + part);
        bytes += part;
        size -= part;
        if (current_.bytes.size() == blockBytes_ && !send()) return false;
    }
    return !failed();
}

bool QueuedSink::seek(uint64_t offset) {
    if (direct_) return out_.seek(offset);
    if (!out_.seekable()) return false;
    if (!current_.bytes.empty() && !send()) return false;
    current_.at = offset;
    return !failed();
}

// Hands the current block on, waiting while the queue is full; a drain job
// goes to the pool unless one is under way.
bool QueuedSink::send() {
    std::unique_lock lock(mutex_);
    WorkerPool::shared().waitHelping(lock, room_, [this] { return failed_ || queue_.size() < kQueuedBlocks; });
    if (failed_) return false;
    queue_.push_back(std::move(current_));
    current_ = Block{};
    if (!spare_.empty()) {
        current_.bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    const bool start = !draining_;
    draining_ = true;
    lock.unlock();
    if (start) WorkerPool::shared().submit([this] { drain(); });
    if (current_.bytes.capacity() == 0) current_.bytes = takeBuffer();
    current_.bytes.clear();
    current_.bytes.reserve(blockBytes_);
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
            ok = (!block.at || out_.seek(*block.at)) && out_.write(block.bytes.data(), block.bytes.size());
        } catch (...) {
            // A failed allocation in the other sink: a failed write.
        }
        block.bytes.clear();
        lock.lock();
        if (!ok) {
            failed_ = true;
            queue_.clear();
        }
        spare_.push_back(std::move(block.bytes));
        room_.notify_all();
    }
    draining_ = false;
    room_.notify_all();
}

bool QueuedSink::finish() {
    if (direct_) return true;
    if ((!current_.bytes.empty() || current_.at) && !send()) return false;
    std::unique_lock lock(mutex_);
    WorkerPool::shared().waitHelping(lock, room_, [this] { return failed_ || (queue_.empty() && !draining_); });
    return !failed_;
}
