/*
 * Runs a callback on its own thread at once and then once per period. This continues until stop
 * sets the flag under the mutex and wakes the waiting thread.
 */
#include "util/periodic_task.hpp"

#include <exception>
#include <utility>

#include "util/log.hpp"

namespace lumora::util {

PeriodicTask::PeriodicTask(std::string name, std::chrono::milliseconds period,
                           std::function<void()> round)
    : name_(std::move(name)),
      period_(period),
      round_(std::move(round)),
      thread_([this] { run(); }) {}

PeriodicTask::~PeriodicTask() { stop(); }

void PeriodicTask::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PeriodicTask::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The lock is released around the round so that stop can set the flag while a round runs;
        // its join then waits for that round to end.
        lock.unlock();
        try {
            round_();
        } catch (const std::exception& e) {
            log_error(name_ + " failed: " + e.what());
        }
        lock.lock();
        wake_.wait_for(lock, period_, [this] { return stopping_; });
    }
}

}  // namespace lumora::util
