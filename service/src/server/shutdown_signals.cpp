#include "server/shutdown_signals.hpp"

#include <pthread.h>

#include <csignal>
#include <utility>

namespace lumora::server {
namespace {

sigset_t shutdown_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Only ever sent by finish() to the waiting thread, to end its wait.
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
    const sigset_t set = shutdown_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A client that goes away mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void ShutdownSignals::finish() {
    if (!waiter_.joinable()) {
        return;
    }
    releasing_ = true;
    if (!received_) {
        // The signal is blocked everywhere, so this only wakes sigwait.
        pthread_kill(waiter_.native_handle(), SIGUSR1);
    }
    waiter_.join();
}

void ShutdownSignals::start(std::function<void()> on_signal) {
    waiter_ = std::thread([this, on_signal = std::move(on_signal)] {
        const sigset_t set = shutdown_set();
        while (true) {
            int signal_number = 0;
            sigwait(&set, &signal_number);
            // Woken by finish(): whatever on_signal would stop may be gone
            // already.
            if (releasing_) {
                return;
            }
            if (signal_number == SIGUSR1) {
                continue;  // not a request to stop
            }
            received_ = true;
            on_signal();
            return;
        }
    });
}

}  // namespace lumora::server
