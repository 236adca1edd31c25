// The start-up benchmark's view into the window (lumora-desktop
// --startup-probe). A script injected before any page script notes when the
// shop's frame is first painted and when the home screen first shows product
// cards; the host prints its report as one line of JSON on stdout and quits
// once stdin closes, so that the benchmark can read the memory of the window
// and its web processes in that settled state first.
#pragma once

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <thread>

#include "shell/shell.hpp"

namespace lumora::app {

class StartupProbe {
public:
    // Installs the script and its message handler; call before the page loads.
    explicit StartupProbe(shell::Shell& shell);
    StartupProbe(const StartupProbe&) = delete;
    StartupProbe& operator=(const StartupProbe&) = delete;
    StartupProbe(StartupProbe&&) = delete;
    StartupProbe& operator=(StartupProbe&&) = delete;
    ~StartupProbe();

private:
    void on_report(const shell::PageMessage& message);
    void quit_when_input_closes();

    shell::Shell& shell_;
    bool reported_ = false;  // messages arrive on the UI thread only
    asio::io_context io_;
    asio::posix::stream_descriptor input_;
    char buffer_[256]{};
    std::thread waiter_;
};

}  // namespace lumora::app
