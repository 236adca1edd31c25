/*
 * Runs the HTTP library's server over ConnectionStream. process_and_close_socket serves the
 * requests of one accepted socket on one stream. It stops at the per-connection count, at an
 * unanswered or closing request, or at a request whose body was not read to its end. A
 * thread-local pointer, set for the lifetime of that loop, lets the error and log callbacks
 * describe requests the library could not parse. An eventfd shared by every stream ends all waits
 * when serving stops.
 */
#include "server/http_server.hpp"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "server/connection_stream.hpp"
#include "server/worker_pool.hpp"

namespace lumora::server {
namespace {

// The connection this thread is answering, for on_error.
thread_local const ConnectionStream* current_connection = nullptr;

// The destructor clears the pointer when the connection's loop ends, so no later callback on this
// thread sees a destroyed stream.
class CurrentConnection {
public:
    explicit CurrentConnection(const ConnectionStream& stream) { current_connection = &stream; }
    ~CurrentConnection() { current_connection = nullptr; }
    CurrentConnection(const CurrentConnection&) = delete;
    CurrentConnection& operator=(const CurrentConnection&) = delete;
    CurrentConnection(CurrentConnection&&) = delete;
    CurrentConnection& operator=(CurrentConnection&&) = delete;
};

// The request as far as it was read, when the library could not parse it.
const httplib::Request& as_read(const httplib::Request& req, httplib::Request& copy) {
    // A non-empty path means the library parsed the request, and outside a connection loop there
    // is nothing to add. Otherwise a copy gets the method, target and path read from the request
    // line.
    if (!req.path.empty() || current_connection == nullptr) {
        return req;
    }
    copy = req;
    current_connection->describe(copy);
    return copy;
}

}  // namespace

HttpServer::HttpServer(const ConnectionLimits& limits)
    : limits_(limits), stop_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (stop_fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    set_tcp_nodelay(true);
    // The library writes these into every answer's Keep-Alive header; the
    // connection loop below keeps to the same values.
    set_keep_alive_timeout(limits_.keep_alive_idle.count());
    set_keep_alive_max_count(limits_.requests_per_connection);
    const std::size_t workers = limits_.max_workers;
    // The library's task queue is built as a WorkerPool of max_workers threads, with the count
    // captured by value.
    new_task_queue = [workers] { return new WorkerPool(workers); };
}

HttpServer::~HttpServer() { ::close(stop_fd_); }

int HttpServer::bind(const std::string& host, int port) {
    int bound = -1;
    // Port 0 asks for any free port, and the chosen port is returned.
    if (port == 0) {
        bound = bind_to_any_port(host);
    } else if (bind_to_port(host, port)) {
        bound = port;
    }
    // Listening again on a listening socket only changes its backlog.
    if (bound <= 0 || ::listen(svr_sock_, limits_.listen_backlog) != 0) {
        return -1;
    }
    return bound;
}

void HttpServer::stop_serving() {
    const std::uint64_t one = 1;
    // Wakes every connection waiting on a client; it stays readable.
    [[maybe_unused]] const ssize_t written = ::write(stop_fd_, &one, sizeof one);
    stop();
}

void HttpServer::on_error(HandlerWithResponse handler) {
    set_error_handler(HandlerWithResponse(
        [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            httplib::Request copy;
            return handler(as_read(req, copy), res);
        }));
}

void HttpServer::on_log(httplib::Logger logger) {
    set_logger(
        [logger = std::move(logger)](const httplib::Request& req, const httplib::Response& res) {
            httplib::Request copy;
            logger(as_read(req, copy), res);
        });
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, stop_fd_, limits_);
    const CurrentConnection current(stream);
    const auto restore = [&stream](httplib::Request& req) { stream.restore_held_fields(req); };
    for (std::size_t served = 0; served < limits_.requests_per_connection; ++served) {
        if (!stream.await_request()) {
            break;
        }
        stream.begin_request();
        // On the last allowed request, the library is told that the connection closes after this
        // answer.
        const bool last = served + 1 == limits_.requests_per_connection;
        bool client_closes = false;
        const bool answered = process_request(stream, last, client_closes, restore);
        // Going on after a body left unread would parse its bytes as the next request, so such a
        // connection ends here.
        if (!answered || client_closes || !stream.request_consumed()) {
            break;
        }
    }
    // Closing after the loop lets close drain any input that a refused request left unread.
    stream.close();
    return true;
}

}  // namespace lumora::server
