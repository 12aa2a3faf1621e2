// Work spread over threads: each thread takes the next index until none is
// left, so uneven items balance out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// All cores, or 1 where the library cannot tell.
inline int defaultThreadCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Calls work(i) once for every i in [0, count), on `threads` threads (the
// calling one among them). work must be safe to run concurrently for
// different indexes.
template <typename Work>
void forEachIndex(size_t count, int threads, Work&& work) {
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
    };
    const size_t extra = std::min(count, static_cast<size_t>(std::max(threads, 1))) - (count > 0 ? 1 : 0);
    std::vector<std::thread> pool;
    pool.reserve(extra);
    for (size_t t = 0; t < extra; ++t) pool.emplace_back(run);
    run();
    for (auto& thread : pool) thread.join();
}
