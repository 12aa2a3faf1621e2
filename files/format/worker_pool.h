// Threads kept for the whole run, shared by every encoder and writer: a
// picture's work starts at once instead of waiting for threads to be made,
// which under load takes longer than a small picture's work.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // The program's pool.
    static WorkerPool& shared();

    ~WorkerPool();  // the jobs still waiting are dropped

    // Starts threads up to `count` (at most 64) where fewer run; the number
    // running, which is smaller where the system would start no more.
    int reserve(int count);
    // Runs `job` on one of the threads, jobs in the order given. A job must
    // not wait for another job.
    void submit(std::function<void()> job);
    // Runs the first job waiting on the calling thread; false if none was.
    bool runOne();
    // Until `ready` (asked with `lock` held), runs waiting jobs on the
    // calling thread, or sleeps on `cv` when there are none; whatever makes
    // `ready` true must notify `cv` under the lock.
    template <typename Ready>
    void waitHelping(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Ready ready) {
        while (!ready()) {
            lock.unlock();
            const bool ran = runOne();
            lock.lock();
            if (!ran && !ready()) cv.wait(lock);
        }
    }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};
