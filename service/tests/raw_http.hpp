// A client connection to 127.0.0.1 that sends exactly the bytes it is given:
// for requests an HTTP client library would not send (a header trickled line
// by line, another Host, requests sent back to back on one connection), and
// for the load benchmark, which needs no client library's own behaviour in
// its timings. Every wait ends at a deadline.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::testing {

class RawConnection {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to 127.0.0.1:port, waiting for the handshake until deadline.
    RawConnection(int port, Clock::time_point deadline);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&&) = delete;
    RawConnection& operator=(RawConnection&&) = delete;

    // Connected, and neither side has closed the connection.
    bool usable() const { return connected_ && !closing_; }

    bool send(std::string_view bytes, Clock::time_point deadline);

    struct Answer {
        int status = 0;
        std::string head;  // status line and header fields
        std::string body;
        // The first field of that name (any case), or "".
        std::string field(std::string_view name) const;
    };
    // Waits until the status line and header fields of the next answer have
    // come, its body perhaps not yet; false when they had not by the
    // deadline or the connection closed first.
    bool await_head(Clock::time_point deadline);
    // One whole answer (the body framed by Content-Length), or nothing when
    // none came by the deadline. An interim answer (100 Continue) counts as
    // one.
    std::optional<Answer> read_answer(Clock::time_point deadline);
    // Waits until the service closes the connection; false when it was
    // still open at the deadline.
    bool closed_by_service(Clock::time_point deadline);

private:
    bool fill(Clock::time_point deadline);

    int fd_ = -1;
    bool connected_ = false;
    bool closing_ = false;
    std::string input_;
};

// "GET <target> HTTP/1.1" with Host 127.0.0.1:<port> and the extra lines
// given (each ending in "\r\n").
std::string get_request(int port, std::string_view target, std::string_view extra_lines = "");

}  // namespace lumora::testing
