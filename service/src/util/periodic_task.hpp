// A piece of background work on a thread of its own: run at once and then
// every period until stopped. A round that throws is logged under the task's
// name and the next round tries again, so a busy or broken store never ends
// the thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lumora::util {

class PeriodicTask {
public:
    PeriodicTask(std::string name, std::chrono::milliseconds period, std::function<void()> round);
    ~PeriodicTask();
    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;
    PeriodicTask(PeriodicTask&&) = delete;
    PeriodicTask& operator=(PeriodicTask&&) = delete;

    // Waits for a round under way to finish; safe to call twice.
    void stop();

private:
    void run();

    std::string name_;
    std::chrono::milliseconds period_;
    std::function<void()> round_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is in place
};

}  // namespace lumora::util
