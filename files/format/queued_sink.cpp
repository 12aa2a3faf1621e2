#include "files/format/queued_sink.h"

#include <cstring>
#include <system_error>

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
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread: write() and seek() pass straight on.
    }
    current_.bytes = takeBuffer();
    current_.bytes.reserve(blockBytes_);
}

QueuedSink::~QueuedSink() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    keepBuffer(std::move(current_.bytes));
    for (auto& buffer : spare_) keepBuffer(std::move(buffer));
}

bool QueuedSink::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

bool QueuedSink::write(const void* data, size_t size) {
    if (!thread_.joinable()) return out_.write(data, size);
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
    if (!thread_.joinable()) return out_.seek(offset);
    if (!out_.seekable()) return false;
    if (!current_.bytes.empty() && !send()) return false;
    current_.at = offset;
    return !failed();
}

// Hands the current block to the thread, waiting while the queue is full.
bool QueuedSink::send() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return failed_ || queue_.size() < kQueuedBlocks; });
    if (failed_) return false;
    queue_.push_back(std::move(current_));
    current_ = Block{};
    if (!spare_.empty()) {
        current_.bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    if (current_.bytes.capacity() == 0) current_.bytes = takeBuffer();
    wake_.notify_one();
    current_.bytes.clear();
    current_.bytes.reserve(blockBytes_);
    return true;
}

void QueuedSink::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Block block = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool ok = (!block.at || out_.seek(*block.at)) && out_.write(block.bytes.data(), block.bytes.size());
        lock.lock();
        busy_ = false;
        if (!ok) {
            failed_ = true;
            queue_.clear();
        }
        block.bytes.clear();
        spare_.push_back(std::move(block.bytes));
        room_.notify_all();
    }
}

bool QueuedSink::finish() {
    if (!thread_.joinable()) return true;
    if ((!current_.bytes.empty() || current_.at) && !send()) return false;
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return failed_ || (queue_.empty() && !busy_); });
    return !failed_;
}
