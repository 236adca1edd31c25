// The threads that serve connections: one per open connection, started when
// a connection arrives and no thread is free, up to a limit. A connection
// holds its thread while it is open (idle, slow, or streaming an answer), so
// a fixed handful of threads would let a few such connections keep everyone
// else waiting; threads left idle for a while end, down to a few kept warm.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace lumora::server {

class WorkerPool final : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t max_threads, std::size_t warm_threads = 4,
                        std::chrono::milliseconds idle_exit = std::chrono::seconds(30));
    // Waits for every job, like shutdown().
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    WorkerPool(WorkerPool&&) = delete;
    WorkerPool& operator=(WorkerPool&&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Runs the jobs already queued, then waits until every thread has ended.
    void shutdown() override;

    // Threads alive now (for tests and logs).
    std::size_t threads() const;

private:
    void work();

    const std::size_t max_threads_;
    const std::size_t warm_threads_;
    const std::chrono::milliseconds idle_exit_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> jobs_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    bool shutting_down_ = false;
};

}  // namespace lumora::server
