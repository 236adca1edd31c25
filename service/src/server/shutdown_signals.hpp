// SIGINT and SIGTERM end the service cleanly: the store is closed properly
// rather than the process dying mid-write.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace lumora::server {

class ShutdownSignals {
public:
    // Blocks SIGINT and SIGTERM (and SIGUSR1, which finish() uses to wake
    // the waiting thread) in the calling thread, and so in every thread it
    // starts afterwards. Construct it first thing in main.
    ShutdownSignals();
    ~ShutdownSignals() { finish(); }
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;
    ShutdownSignals(ShutdownSignals&&) = delete;
    ShutdownSignals& operator=(ShutdownSignals&&) = delete;

    // Runs on_signal on a dedicated thread when the first signal arrives.
    void start(std::function<void()> on_signal);
    // From here on on_signal never runs: releases the waiting thread if no
    // signal came, and joins it. Call it before whatever on_signal touches
    // goes away.
    void finish();

private:
    std::thread waiter_;
    std::atomic<bool> received_ = false;
    std::atomic<bool> releasing_ = false;
};

}  // namespace lumora::server
