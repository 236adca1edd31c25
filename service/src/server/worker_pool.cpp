#include "server/worker_pool.hpp"

#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "util/log.hpp"

namespace lumora::server {

WorkerPool::WorkerPool(std::size_t max_threads, std::size_t warm_threads,
                       std::chrono::milliseconds idle_exit)
    : max_threads_(max_threads < 1 ? 1 : max_threads),
      warm_threads_(warm_threads),
      idle_exit_(idle_exit) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> fn) {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    // Every queued job needs an idle thread of its own; start one when
    // there are more jobs than idle threads, unless the limit is reached
    // (then the job waits for a connection to end).
    if (jobs_.size() > idle_ && threads_ < max_threads_) {
        ++threads_;
        try {
            std::thread([this] { work(); }).detach();
        } catch (const std::exception& e) {
            --threads_;
            util::log_error(std::string("cannot start a connection thread: ") + e.what());
        }
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        const bool woken =
            wake_.wait_for(lock, idle_exit_, [this] { return !jobs_.empty() || shutting_down_; });
        --idle_;
        if (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            try {
                job();
            } catch (const std::exception& e) {
                util::log_error(std::string("a connection ended with an error: ") + e.what());
            } catch (...) {
                util::log_error("a connection ended with an error");
            }
            job = nullptr;  // its captures go before the lock is taken again
            lock.lock();
            continue;
        }
        if (shutting_down_ || (!woken && threads_ > warm_threads_)) {
            break;
        }
    }
    --threads_;
    // Notified under the lock: shutdown() cannot return, and the pool cannot
    // be destroyed, before this thread lets go of the mutex.
    ended_.notify_all();
}

void WorkerPool::shutdown() {
    std::unique_lock lock(mutex_);
    shutting_down_ = true;
    wake_.notify_all();
    ended_.wait(lock, [this] { return threads_ == 0; });
}

std::size_t WorkerPool::threads() const {
    const std::lock_guard lock(mutex_);
    return threads_;
}

}  // namespace lumora::server
