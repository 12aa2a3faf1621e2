/*
 * Runs submitted jobs first in, first out on long-lived threads that sleep on one condition
 * variable while the queue is empty; runOne lets a waiting caller take jobs too. All queue state
 * is under one mutex, and each job runs with it released.
 */
#include "files/format/worker_pool.h"

#include <algorithm>
#include <system_error>

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

int WorkerPool::reserve(int count) {
    std::lock_guard lock(mutex_);
    // Requests are clamped to 0..64, and a failed thread start ends the growing.
    const size_t wanted = static_cast<size_t>(std::clamp(count, 0, 64));
    while (threads_.size() < wanted) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // the threads there are do the work
        }
    }
    return static_cast<int>(threads_.size());
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool WorkerPool::runOne() {
    std::unique_lock lock(mutex_);
    if (jobs_.empty()) return false;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    // The job runs unlocked, so it can submit more jobs.
    job();
    return true;
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // stop_ wins over any waiting jobs, since the destructor has already cleared them.
        if (stop_) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
