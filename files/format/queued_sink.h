// Bytes written to another sink by one of the shared worker threads, so
// that the caller's work and the system's writing overlap. Writes are
// copied into blocks, and a block goes on when it is full or at a seek; a
// caller that makes whole blocks can fill them in place instead. A failure
// of the other sink shows at a later call, and at finish() at the latest;
// the other sink keeps its own record of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "files/format/byte_sink.h"

class QueuedSink : public ByteSink {
public:
    // Where the pool has no thread, the writes go straight through. The
    // caller must not be a job of the shared pool: a full queue waits for
    // a pool thread to write.
    explicit QueuedSink(ByteSink& out, size_t blockBytes = size_t{1} << 18);
    // Waits for the writes in work; what finish() did not send is dropped.
    ~QueuedSink() override;
    QueuedSink(const QueuedSink&) = delete;
    QueuedSink& operator=(const QueuedSink&) = delete;

    bool write(const void* data, size_t size) override;
    bool seekable() const override { return out_.seekable(); }
    bool seek(uint64_t offset) override;

    // A buffer of at least `size` bytes (what they hold is stale) to fill
    // and hand back with writeBlock(), which sends bytes [from, from + size)
    // of it, at `at` where given, else after what went before.
    std::vector<uint8_t> block(size_t size);
    bool writeBlock(std::vector<uint8_t> buffer, size_t from, size_t size, std::optional<uint64_t> at);

    // Sends what is held and waits until all is written; false if anything
    // failed. The other sink is the caller's again afterwards.
    bool finish();

private:
    // Bytes [from, from + size) of a buffer, which only ever grows, so that
    // a buffer used again is not filled with zeros again.
    struct Block {
        std::optional<uint64_t> at;  // seek there first
        std::vector<uint8_t> buffer;
        size_t from = 0, size = 0;
    };
    bool send(Block block);
    void drain();
    bool failed() const;
    std::vector<uint8_t> spareBuffer();

    ByteSink& out_;
    const size_t blockBytes_;
    Block current_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<Block> queue_;
    std::vector<std::vector<uint8_t>> spare_;  // buffers of written blocks, for reuse
    bool failed_ = false, stop_ = false, draining_ = false, direct_ = false;
};
