#include "files/format/queued_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/format/worker_pool.h"

namespace {

// Memory that can seek, like a file: writes land where the last seek put
// them and extend it; a write past `room` fails.
class SeekableMemory : public ByteSink {
public:
    explicit SeekableMemory(bool canSeek = true, size_t room = SIZE_MAX) : canSeek_(canSeek), room_(room) {}
    std::vector<uint8_t> bytes;
    int writes = 0;
    bool write(const void* data, size_t size) override {
        if (at_ + size > room_) return false;
        const auto* p = static_cast<const uint8_t*>(data);
        if (bytes.size() < at_ + size) bytes.resize(at_ + size);
        std::copy(p, p + size, bytes.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ += size;
        ++writes;
        return true;
    }
    bool seekable() const override { return canSeek_; }
    bool seek(uint64_t offset) override {
        if (!canSeek_) return false;
        at_ = offset;
        return true;
    }

private:
    bool canSeek_;
    size_t room_, at_ = 0;
};

// A block filled in place: straight through for plain memory, through a
// buffer of the queue's (stale bytes before `from` and after the block)
// for the queue.
bool putBlock(SeekableMemory& out, const uint8_t* bytes, size_t size, std::optional<uint64_t> at) {
    return (!at || out.seek(*at)) && out.write(bytes, size);
}

bool putBlock(QueuedSink& out, const uint8_t* bytes, size_t size, std::optional<uint64_t> at) {
    const size_t from = size % 5;
    std::vector<uint8_t> buffer = out.block(from + size);
    if (buffer.size() < from + size) return false;
    std::copy(bytes, bytes + size, buffer.begin() + static_cast<std::ptrdiff_t>(from));
    return out.writeBlock(std::move(buffer), from, size, at);
}

// Writes of every size around the block's, with seeks back and forth, and
// blocks filled in place with and without a place of their own, as the
// bitmap export makes them.
template <typename Sink>
bool script(Sink& out, std::mt19937& random) {
    std::vector<uint8_t> data(300000);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    const size_t sizes[] = {0, 1, 7, 4095, 4096, 4097, 70000, 300000, 3, 5000, 1, 65536, 9};
    size_t k = 0;
    for (size_t size : sizes) {
        if (k % 3 == 2 && out.seekable() && !out.seek(random() % 500000)) return false;
        const uint8_t* bytes = data.data() + (k * 13) % 1000;
        size = std::min(size, data.size() - (k * 13) % 1000);
        if (k % 4 == 3) {
            std::optional<uint64_t> at;
            if (k % 8 == 7 && out.seekable()) at = random() % 500000;
            if (!putBlock(out, bytes, size, at)) return false;
        } else if (!out.write(bytes, size)) {
            return false;
        }
        ++k;
    }
    return true;
}

TEST(QueuedSink, TheBytesLandAsIfWrittenDirectlyAndItsFailuresShow) {
    for (size_t blockBytes : {size_t{4096}, size_t{65536}, size_t{1} << 18}) {
        SCOPED_TRACE("blocks of " + std::to_string(blockBytes));
        std::mt19937 a(9), b(9);
        SeekableMemory direct, queuedTarget;
        ASSERT_TRUE(script(direct, a));
        {
            QueuedSink queued(queuedTarget, blockBytes);
            ASSERT_TRUE(script(queued, b));
            ASSERT_TRUE(queued.finish());
        }
        EXPECT_TRUE(queuedTarget.bytes == direct.bytes);

        // A sink that cannot seek refuses the seek here too.
        SeekableMemory pipe(false);
        QueuedSink toPipe(pipe, blockBytes);
        EXPECT_FALSE(toPipe.seekable());
        EXPECT_FALSE(toPipe.seek(10));
        EXPECT_TRUE(toPipe.write("abc", 3));
        const uint8_t de[] = {'d', 'e'};
        EXPECT_FALSE(putBlock(toPipe, de, 2, 0));
        EXPECT_TRUE(putBlock(toPipe, de, 2, std::nullopt));
        EXPECT_TRUE(toPipe.finish());
        EXPECT_EQ(pipe.bytes, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));

        // The target fills up: a later write or finish() says so, and
        // nothing hangs.
        SeekableMemory full(true, 100000);
        QueuedSink toFull(full, blockBytes);
        bool ok = true;
        const std::vector<uint8_t> chunk(10000, 0x5A);
        for (int i = 0; i < 50 && ok; ++i) ok = toFull.write(chunk.data(), chunk.size());
        EXPECT_FALSE(ok && toFull.finish());
        EXPECT_LE(full.bytes.size(), 100000u);
    }
}

TEST(QueuedSink, DroppedUnfinishedItWaitsForItsThreadAndWritesNoMore) {
    SeekableMemory target;
    {
        QueuedSink queued(target, 1024);
        const std::vector<uint8_t> chunk(1000, 1);
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(queued.write(chunk.data(), chunk.size()));
    }
    const size_t after = target.bytes.size();
    EXPECT_LE(after, 100000u);
    EXPECT_EQ(after % 1024, 0u);  // whole blocks only
    EXPECT_TRUE(std::all_of(target.bytes.begin(), target.bytes.end(), [](uint8_t b) { return b == 1; }));
}

// Memory that notes which thread wrote.
class ThreadNotingMemory : public ByteSink {
public:
    std::mutex mutex;
    std::vector<std::thread::id> writers;
    bool write(const void*, size_t) override {
        std::lock_guard lock(mutex);
        writers.push_back(std::this_thread::get_id());
        return true;
    }
    bool seekable() const override { return false; }
    bool seek(uint64_t) override { return false; }
};

// The caller grows the next block while another thread writes: with the
// pool's threads busy, a full queue must make the caller wait, not write.
TEST(QueuedSink, TheCallerNeverWritesWhileTheQueueIsFull) {
    WorkerPool& pool = WorkerPool::shared();
    const int threads = pool.reserve(1);
    // Shared with the blocking jobs, which may still be leaving their wait
    // when the case ends: on the case's stack they would outlive it.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int busy = 0;
        bool released = false;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < threads; ++i)
        pool.submit([gate] {
            std::unique_lock lock(gate->mutex);
            ++gate->busy;
            gate->changed.notify_all();
            gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->released; });
        });
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->busy == threads; }));
    }
    std::thread releaser([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    });

    ThreadNotingMemory target;
    QueuedSink queued(target, 16);
    const std::vector<uint8_t> chunk(16, 7);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(queued.write(chunk.data(), chunk.size()));
    std::vector<std::thread::id> before;
    {
        std::lock_guard lock(target.mutex);
        before = target.writers;
    }
    EXPECT_TRUE(queued.finish());
    releaser.join();
    EXPECT_EQ(std::count(before.begin(), before.end(), std::this_thread::get_id()), 0);
    EXPECT_EQ(target.writers.size(), 12u);
}

}  // namespace

