// How long and how much each connection may take of the service. A browser
// with several tabs, polls and streams keeps many connections open at once;
// each holds a thread while open, so the thread limit is generous, and every
// wait on a client has an end: one that sends nothing, or trickles its
// header line by line, cannot hold its thread for longer than these say.
#pragma once

#include <chrono>
#include <cstddef>

namespace lumora::server {

struct ConnectionLimits {
    // How long an open connection may sit idle waiting for its next request.
    // Sent to clients in the Keep-Alive header, so in whole seconds.
    std::chrono::seconds keep_alive_idle{3};
    // From a request's first byte to the end of its header, however often
    // the client sends a little more.
    std::chrono::milliseconds header_deadline{10000};
    // From the end of the header to the end of the body.
    std::chrono::milliseconds body_deadline{30000};
    // How long one write may wait for the client to take what is sent.
    std::chrono::milliseconds write_stall{10000};
    // A request's whole header, request line included (a request line longer
    // than the HTTP library takes is cut short and refused with 414).
    std::size_t max_head_bytes = std::size_t{64} * 1024;
    std::size_t requests_per_connection = 1000;
    // Connections served at once; more wait (accepted) for a free thread.
    std::size_t max_workers = 512;
    // Connections the kernel completes before the service accepts them.
    int listen_backlog = 1024;
};

}  // namespace lumora::server
