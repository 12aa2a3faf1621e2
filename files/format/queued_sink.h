// Bytes written to another sink by one of the shared worker threads, so
// that the caller's work and the system's writing overlap. Writes are copied into
// blocks, and a block goes to the thread when it is full or at a seek. A
// failure of the other sink shows at a later call, and at finish() at the
// latest; the other sink keeps its own record of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "files/format/byte_sink.h"

class QueuedSink : public ByteSink {
public:
    // Where the pool has no thread, the writes go straight through.
    explicit QueuedSink(ByteSink& out, size_t blockBytes = size_t{1} << 18);
    // Waits for the writes in work; what finish() did not send is dropped.
    ~QueuedSink() override;
    QueuedSink(const QueuedSink&) = delete;
    QueuedSink& operator=(const QueuedSink&) = delete;

    bool write(const void* data, size_t size) override;
    bool seekable() const override { return out_.seekable(); }
    bool seek(uint64_t offset) override;
    // Sends what is held and waits until all is written; false if anything
    // failed. The other sink is the caller's again afterwards.
    bool finish();

private:
    struct Block {
        std::optional<uint64_t> at;  // seek there first
        std::vector<uint8_t> bytes;
    };
    bool send();
    void drain();
    bool failed() const;

    ByteSink& out_;
    const size_t blockBytes_;
    Block current_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::deque<Block> queue_;
    std::vector<std::vector<uint8_t>> spare_;  // buffers of written blocks, for reuse
    bool failed_ = false, stop_ = false, draining_ = false, direct_ = false;
};
