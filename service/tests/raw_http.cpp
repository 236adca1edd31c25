/*
 * Drives a nonblocking loopback socket in which every wait is a poll bounded by the time left
 * before a deadline. send pushes all the given bytes out. fill reads one chunk into input_, and
 * await_head and read_answer build on it to cut one Content-Length-framed answer off the front of
 * input_, leaving any later bytes for the next call. connected_ drops on a hard error or a peer
 * close, which ends every loop; a deadline running out returns false with connected_ still set.
 */
#include "raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace lumora::testing {
namespace {

// Rounds up, so 0.2 ms left becomes 1 and poll still waits. The clamp gives 0 once the deadline
// has passed, so poll returns at once, and caps the wait at one hour so the count fits an int.
int remaining_ms(RawConnection::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - RawConnection::Clock::now())
            .count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000L * 3600));
}

// Retries only on EINTR, recomputing the time left. Returns true only when poll reports the
// descriptor, so a timeout or any other error gives false.
bool wait_for(int fd, short events, RawConnection::Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready >= 0 || errno != EINTR) {
            return ready == 1;
        }
    }
}

// Each byte reaches tolower as unsigned char, since negative values other than EOF are not allowed
// there.
std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// The socket is nonblocking, so connect cannot block past the deadline. If socket fails, fd_ stays
// negative and connected_ false, and every later call returns false.
RawConnection::RawConnection(int port, Clock::time_point deadline)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) {
        return;
    }
    // As browsers and curl do: requests go out at once.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        connected_ = true;
        return;
    }
    // A refused handshake also makes the socket writable, so the outcome is read from SO_ERROR
    // after the wait.
    int error = 0;
    socklen_t length = sizeof error;
    connected_ = errno == EINPROGRESS && wait_for(fd_, POLLOUT, deadline) &&
                 ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// A short send drops the sent prefix and loops. MSG_NOSIGNAL turns a write to a closed peer into
// an error return instead of SIGPIPE.
bool RawConnection::send(std::string_view bytes, Clock::time_point deadline) {
    while (connected_ && !bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait_for(fd_, POLLOUT, deadline)) {
                return false;
            }
        } else {
            connected_ = false;
        }
    }
    return connected_;
}

// Returns true after the first recv that brings data, appending at most 64 KiB per call. A recv of
// 0 means the service closed, which clears connected_.
bool RawConnection::fill(Clock::time_point deadline) {
    std::array<char, 65536> chunk{};
    while (connected_) {
        const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
        if (n > 0) {
            input_.append(chunk.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            connected_ = false;
        } else if (!wait_for(fd_, POLLIN, deadline)) {
            return false;
        }
    }
    return false;
}

bool RawConnection::await_head(Clock::time_point deadline) {
    while (input_.find("\r\n\r\n") == std::string::npos) {
        if (!fill(deadline)) {
            return false;
        }
    }
    return true;
}

std::optional<RawConnection::Answer> RawConnection::read_answer(Clock::time_point deadline) {
    if (!await_head(deadline)) {
        return std::nullopt;
    }
    const std::size_t head_end = input_.find("\r\n\r\n");
    Answer answer;
    // head keeps the CRLF that ends its last field, so field() finds every name after a CRLF and
    // ends every value at one.
    answer.head = input_.substr(0, head_end + 2);
    const std::string length = answer.field("Content-Length");
    // With no Content-Length the text is empty, strtoull gives 0, and the body is empty. A head
    // ending at 40 with a length of 10 gives a total of 54.
    const std::size_t total = head_end + 4 + std::strtoull(length.c_str(), nullptr, 10);
    while (input_.size() < total) {
        if (!fill(deadline)) {
            return std::nullopt;
        }
    }
    answer.body = input_.substr(head_end + 4, total - head_end - 4);
    // Only this answer is removed, so bytes of a following answer that were already read stay for
    // the next call.
    input_.erase(0, total);
    if (answer.head.starts_with("HTTP/1.1 ")) {
        answer.status = std::atoi(answer.head.c_str() + 9);
    }
    // Set anew for every answer, so a later answer without "Connection: close" clears it.
    closing_ = lowercase(answer.field("Connection")) == "close";
    return answer;
}

bool RawConnection::closed_by_service(Clock::time_point deadline) {
    while (fill(deadline)) {
    }
    return !connected_;
}

// Lowercasing keeps lengths, so an offset found in lower_head points at the same field in head.
// Leading spaces are skipped, and the value runs to the next CRLF.
std::string RawConnection::Answer::field(std::string_view name) const {
    const std::string lower_head = lowercase(head);
    const std::string key = "\r\n" + lowercase(name) + ":";
    const std::size_t at = lower_head.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = head.find_first_not_of(' ', at + key.size());
    return head.substr(start, head.find("\r\n", start) - start);
}

std::string get_request(int port, std::string_view target, std::string_view extra_lines) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\n" + std::string(extra_lines) + "\r\n";
}

}  // namespace lumora::testing
