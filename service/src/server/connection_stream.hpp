// One accepted connection as the HTTP library reads and writes it. The
// library's own socket stream only bounds each read, so a client trickling
// its header a line at a time holds a thread forever; this one reads a
// request's whole header under one deadline, frames the body by its
// Content-Length (so a body is never read past its end, and an unread one
// ends the connection instead of being taken for the next request), and
// wakes up at once when the server stops.
//
// It also holds the Range field back from the library, whose own range
// support assembles every requested part of an answer in memory; handlers
// get the field back afterwards (restore_held_fields) and decide alone.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "server/connection_limits.hpp"

namespace lumora::server {

class ConnectionStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // Takes over fd and closes it; stop_fd turns readable when the server
    // stops.
    ConnectionStream(int fd, int stop_fd, const ConnectionLimits& limits);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;
    ConnectionStream(ConnectionStream&&) = delete;
    ConnectionStream& operator=(ConnectionStream&&) = delete;

    // Waits, at most the keep-alive idle time, for the next request to
    // begin; false when none did, the client left or the server stops.
    bool await_request();
    // The next request starts: its header must be complete by the header
    // deadline.
    void begin_request();
    // Whether the request just answered was read to its end, so that the
    // next one on this connection starts where it ended.
    bool request_consumed() const;
    // Ends the connection. When part of a request is left unread, the client
    // first gets a moment to read the answer: closing a socket with unread
    // input resets it, and the reset can destroy the answer in flight.
    void close();

    // Gives the parsed request the header fields held back from the library.
    void restore_held_fields(httplib::Request& req) const;
    // Method, target and path as far as the request line could be read, for
    // answers to requests the library refused before parsing them.
    void describe(httplib::Request& req) const;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

private:
    enum class Wait { Ready, TimedOut, Stopping, Failed };
    Wait wait_for(short events, Clock::time_point deadline) const;
    // Appends what the client sent to the input, waiting until the deadline.
    bool receive(Clock::time_point deadline);
    bool read_head();
    void filter_head(std::size_t size);
    void remember_request_line(std::string_view line);
    std::size_t available() const { return input_.size() - position_; }

    int fd_;
    int stop_fd_;
    const ConnectionLimits& limits_;
    std::string input_;
    std::size_t position_ = 0;  // input_ before this was handed to the library
    bool peer_closed_ = false;

    Clock::time_point deadline_{};
    bool head_read_ = false;
    bool head_failed_ = false;
    std::size_t head_left_ = 0;  // header bytes not yet handed over
    // Body bytes not yet handed over; none when the body's end is unknown
    // (chunked, or a Content-Length that cannot be trusted).
    std::optional<std::uint64_t> body_left_;
    std::optional<std::string> range_;
    std::string method_;
    std::string target_;
};

}  // namespace lumora::server
