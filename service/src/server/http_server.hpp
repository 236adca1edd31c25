// The HTTP server under the service: cpp-httplib's routing and answers, with
// its connection handling replaced. Debian ships cpp-httplib as a compiled
// library, so its compile-time settings (thread count, listen backlog,
// TCP_NODELAY, timeouts) were fixed when Debian built it: 8 threads, one per
// connection, a backlog of 5, Nagle on, and only a per-read timeout. Here
// every connection gets a thread of its own from a pool that grows as
// connections arrive (WorkerPool), is read with deadlines (ConnectionStream),
// and the socket listens with a backlog in the hundreds.
#pragma once

#include <httplib.h>

#include <string>

#include "server/connection_limits.hpp"

namespace lumora::server {

class HttpServer final : public httplib::Server {
public:
    explicit HttpServer(const ConnectionLimits& limits = {});
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    HttpServer(HttpServer&&) = delete;
    HttpServer& operator=(HttpServer&&) = delete;

    // Binds and listens on host:port (0 picks a free port); the port, or -1.
    int bind(const std::string& host, int port);
    // Stops accepting; open connections finish the answer they are writing
    // and close, idle and half-read ones at once.
    void stop_serving();
    // Like set_error_handler, but a request refused before it could be
    // parsed (an address too long, a malformed header) still carries its
    // method and path as far as they were read, so that the answer can be
    // written the way that path answers.
    void on_error(HandlerWithResponse handler);
    // Like set_logger, with the same help as on_error.
    void on_log(httplib::Logger logger);

    const ConnectionLimits& limits() const { return limits_; }

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits limits_;
    int stop_fd_;
};

}  // namespace lumora::server
