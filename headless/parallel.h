// Work spread over threads: each thread takes the next index until none is
// left, so uneven items balance out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// All cores, or 1 where the library cannot tell.
inline int defaultThreadCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Threads started with `start` until `wanted` run or the system will give no
// more; the calling thread is not among them. Joined by the caller.
template <typename Start>
std::vector<std::thread> startThreads(size_t wanted, Start&& start) {
    std::vector<std::thread> pool;
    pool.reserve(wanted);
    for (size_t t = 0; t < wanted; ++t) {
        try {
            pool.push_back(start());
        } catch (const std::system_error&) {
            break;  // the threads there are do the work
        }
    }
    return pool;
}

// The first exception any thread threw, to be thrown again on the calling
// thread once all have ended: a failed allocation becomes a message there
// instead of ending the process.
class FirstFailure {
public:
    template <typename Work>
    bool run(Work&& work) {
        try {
            work();
            return true;
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!first_) first_ = std::current_exception();
            failed_ = true;
            return false;
        }
    }
    bool failed() const { return failed_; }
    void rethrow() {
        if (first_) std::rethrow_exception(first_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr first_;
    std::atomic<bool> failed_{false};
};

// Calls work(i) once for every i in [0, count), on at most `threads` threads
// (the calling one among them) and never more threads than items. work must
// be safe to run concurrently for different indexes. What a call throws
// stops the others and is thrown here.
template <typename Work>
void forEachIndex(size_t count, int threads, Work&& work) {
    std::atomic<size_t> next{0};
    FirstFailure failure;
    auto run = [&] {
        failure.run([&] {
            for (size_t i; !failure.failed() && (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
        });
    };
    const size_t extra = std::min(count, static_cast<size_t>(std::max(threads, 1))) - (count > 0 ? 1 : 0);
    std::vector<std::thread> pool = startThreads(extra, [&] { return std::thread(run); });
    run();
    for (auto& thread : pool) thread.join();
    failure.rethrow();
}
