/*
 * Wraps one accepted socket, switched to non-blocking, as the HTTP library's stream. Input is
 * buffered in input_, with position_ marking what has been handed over, and every wait polls the
 * socket together with the stop descriptor under a deadline. For each request, await_request and
 * then begin_request come before the library's reads. The first read collects the whole header,
 * drops Range, fixes how many body bytes may follow and starts the body deadline. request_consumed
 * and close then decide whether the connection continues or ends after lingering.
 */
#include "server/connection_stream.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

namespace lumora::server {
namespace {

constexpr std::size_t kReadChunk = std::size_t{16} * 1024;
// Longer than any request line the HTTP library takes (8 KiB): a line cut to
// this is still refused by it as too long (414), and the rest is dropped as
// it arrives rather than kept.
constexpr std::size_t kKeptRequestLine = std::size_t{16} * 1024;
// Targets longer than this are cut for describe, which fills in requests the library could not
// parse.
constexpr std::size_t kDescribedTargetChars = 1024;
constexpr auto kLingerTime = std::chrono::seconds(2);
// Enough for a client that sends a whole refused body (up to this size)
// before it reads the answer.
constexpr std::size_t kLingerBytes = std::size_t{16} << 20U;

// Compares header names in ASCII without regard to case. Names of different lengths never match,
// so the empty name of a line without a colon matches nothing.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Only digits filling the whole text count: "12" gives 12, while "", "+12", "12a" and values
// beyond 64 bits give nullopt.
std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// For families other than IPv4 and IPv6, port is left unchanged and ip is left empty, because the
// buffer starts zeroed.
void address_text(const sockaddr_storage& address, std::string& ip, int& port) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        port = ntohs(v6.sin6_port);
    }
    ip = text.data();
}

}  // namespace

ConnectionStream::ConnectionStream(int fd, int stop_fd, const ConnectionLimits& limits)
    : fd_(fd), stop_fd_(stop_fd), limits_(limits) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // Headers and body go out in separate writes; with Nagle's algorithm the
    // body would wait for the client's delayed acknowledgement of the
    // headers, about 40 ms per answer on a kept-alive connection.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

ConnectionStream::~ConnectionStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The remaining time is rounded up, so 0.4 ms left polls for 1 ms rather than spinning with a zero
// timeout. The next pass then finds the deadline passed and reports TimedOut.
ConnectionStream::Wait ConnectionStream::wait_for(short events, Clock::time_point deadline) const {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return Wait::TimedOut;
        }
        std::array<pollfd, 2> fds{{{fd_, events, 0}, {stop_fd_, POLLIN, 0}}};
        const int ready =
            ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) {
            return Wait::Failed;
        }
        if (ready <= 0) {
            continue;
        }
        // The stop descriptor is checked first, so once the server stops, waits end even when the
        // client also has data.
        if (fds[1].revents != 0) {
            return Wait::Stopping;
        }
        // Errors and hang-ups count as ready: the read or write tells which.
        return Wait::Ready;
    }
}

bool ConnectionStream::receive(Clock::time_point deadline) {
    // The buffer is compacted only once at least half of it has been handed over, so each kept
    // byte is moved a bounded number of times. For example, with position 10 KiB of 16 KiB, the
    // first 10 KiB are dropped.
    if (position_ > 0 && position_ * 2 >= input_.size()) {
        input_.erase(0, position_);
        position_ = 0;
    }
    std::array<char, kReadChunk> chunk{};
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
        if (n > 0) {
            input_.append(chunk.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) {
            peer_closed_ = true;
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        // A recv error other than would-block, or a wait that ends other than ready, ends the
        // receive. peer_closed_ is set only by an orderly close.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) ||
            wait_for(POLLIN, deadline) != Wait::Ready) {
            return false;
        }
    }
}

bool ConnectionStream::await_request() {
    if (available() > 0) {
        return true;
    }
    // Bytes of a pipelined request already buffered count as a started request without waiting. A
    // client that has already closed is not waited for.
    return !peer_closed_ && wait_for(POLLIN, Clock::now() + limits_.keep_alive_idle) == Wait::Ready;
}

void ConnectionStream::begin_request() {
    // This one deadline covers the whole header, however many packets it arrives in; filter_head
    // later replaces it with the body deadline.
    deadline_ = Clock::now() + limits_.header_deadline;
    head_read_ = false;
    head_failed_ = false;
    head_left_ = 0;
    body_left_ = 0;
    range_.reset();
    method_.clear();
    target_.clear();
}

bool ConnectionStream::read_head() {
    // Both searches resume where the last one stopped, so a header sent a
    // byte at a time is not scanned again from its start for every byte.
    std::size_t line_scanned = 0;
    std::size_t head_scanned = 0;
    bool line_complete = false;
    for (;;) {
        std::string_view pending(input_.data() + position_, available());
        if (!line_complete) {
            const std::size_t eol = pending.find('\n', line_scanned);
            if (eol == std::string_view::npos) {
                line_scanned = pending.size();
                // Before the request line ends, bytes beyond kKeptRequestLine are cut off on every
                // pass. Memory stays bounded, and the line still reads as too long.
                if (pending.size() > kKeptRequestLine) {
                    input_.resize(position_ + kKeptRequestLine);
                    line_scanned = kKeptRequestLine;
                }
            } else {
                line_complete = true;
                if (eol > kKeptRequestLine) {
                    // Cut to the kept length, ending in "\r\n" like any line.
                    input_[position_ + kKeptRequestLine] = '\r';
                    // With the newline at offset 20000, the byte at 16384 becomes '\r' and the
                    // 3615 bytes after it are erased, which moves the '\n' to 16385.
                    input_.erase(position_ + kKeptRequestLine + 1, eol - kKeptRequestLine - 1);
                }
                pending = std::string_view(input_.data() + position_, available());
            }
        }
        if (line_complete) {
            const std::size_t end = pending.find("\r\n\r\n", head_scanned);
            if (end != std::string_view::npos) {
                filter_head(end + 4);
                return true;
            }
            // Backing up three bytes finds a "\r\n\r\n" that is split across two receives: with
            // 100 bytes pending, the next search starts at 97.
            head_scanned = pending.size() < 3 ? 0 : pending.size() - 3;
            if (pending.size() > limits_.max_head_bytes) {
                return false;
            }
        }
        // If the header is still incomplete, a timeout, failure, stop or close by the client fails
        // the header read.
        if (!receive(deadline_)) {
            return false;
        }
    }
}

// Rewrites the header in place without Range, so the library never sees it, and works out the
// body's framing. Exactly one parseable Content-Length gives that many body bytes, and none gives
// 0. Two of them, an unparseable one or any Transfer-Encoding leave the length unknown.
void ConnectionStream::filter_head(std::size_t size) {
    const std::string head = input_.substr(position_, size);
    std::string kept;
    kept.reserve(size);
    int lengths = 0;
    bool framed = true;
    std::uint64_t length = 0;
    for (std::size_t at = 0; at < head.size();) {
        const std::size_t eol = head.find('\n', at);
        const std::string_view line(head.data() + at, eol + 1 - at);
        const bool request_line = at == 0;
        at = eol + 1;
        if (request_line) {
            remember_request_line(line);
            kept += line;
            continue;
        }
        const std::size_t colon = line.find(':');
        const std::string_view name =
            colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
        if (same_name(name, "Range")) {
            range_ = std::string(value);
            continue;
        }
        if (same_name(name, "Content-Length")) {
            ++lengths;
            const std::optional<std::uint64_t> parsed = decimal(value);
            framed = framed && parsed.has_value();
            length = parsed.value_or(0);
        } else if (same_name(name, "Transfer-Encoding")) {
            framed = false;
        }
        kept += line;
    }
    // The filtered header replaces the original bytes at position_, so head_left_ counts exactly
    // what the library will be given.
    input_.replace(position_, size, kept);
    head_left_ = kept.size();
    body_left_ = framed && lengths <= 1 ? std::optional<std::uint64_t>(length) : std::nullopt;
    deadline_ = Clock::now() + limits_.body_deadline;
}

// A line without a space stores nothing, leaving method and target as begin_request cleared them.
// Otherwise the target ends at the next space: "GET /a?b HTTP/1.1" gives GET and /a?b.
void ConnectionStream::remember_request_line(std::string_view line) {
    line = trimmed(line);
    const std::size_t first = line.find(' ');
    if (first == std::string_view::npos) {
        return;
    }
    method_ = line.substr(0, first);
    std::string_view target = line.substr(first + 1);
    target = target.substr(0, target.find(' '));
    target_ = target.substr(0, kDescribedTargetChars);
}

// A body of unknown length never counts as consumed, so the connection ends after such a request.
bool ConnectionStream::request_consumed() const {
    return head_read_ && head_left_ == 0 && body_left_ && *body_left_ == 0;
}

// A failed header read is remembered, so later calls fail at once instead of waiting again.
ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (!head_read_) {
        if (head_failed_ || !read_head()) {
            head_failed_ = true;
            return -1;
        }
        head_read_ = true;
    }
    std::size_t allowed = size;
    // Header bytes are handed over first and never in the same call as body bytes, which keeps
    // both counters exact.
    if (head_left_ > 0) {
        allowed = std::min(allowed, head_left_);
    } else if (body_left_) {
        if (*body_left_ == 0) {
            return 0;  // the body's end: never read into the next request
        }
        allowed = static_cast<std::size_t>(std::min<std::uint64_t>(allowed, *body_left_));
    }
    // The library sees a close by the client as the end of input, and a timeout, stop or error as
    // -1.
    if (available() == 0 && !receive(deadline_)) {
        return peer_closed_ ? 0 : -1;
    }
    const std::size_t n = std::min(allowed, available());
    std::memcpy(ptr, input_.data() + position_, n);
    position_ += n;
    if (head_left_ > 0) {
        head_left_ -= n;
    } else if (body_left_) {
        *body_left_ -= n;
    }
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    // One deadline covers the whole write, so a client that takes a few bytes at a time cannot
    // stretch it. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    const auto deadline = Clock::now() + limits_.write_stall;
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            wait_for(POLLOUT, deadline) == Wait::Ready) {
            continue;
        }
        return -1;
    }
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::is_readable() const {
    // Waits under the current request's header or body deadline rather than a fresh one.
    return available() > 0 || wait_for(POLLIN, deadline_) == Wait::Ready;
}

bool ConnectionStream::is_writable() const {
    return wait_for(POLLOUT, Clock::now() + limits_.write_stall) == Wait::Ready;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        address_text(address, ip, port);
    }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        address_text(address, ip, port);
    }
}

void ConnectionStream::restore_held_fields(httplib::Request& req) const {
    if (range_) {
        req.set_header("Range", *range_);
    }
}

void ConnectionStream::describe(httplib::Request& req) const {
    req.method = method_;
    req.target = target_;
    // The path drops the query: "/a?b=1" gives "/a".
    req.path = target_.substr(0, target_.find('?'));
}

void ConnectionStream::close() {
    if (fd_ < 0) {
        return;
    }
    // Lingers only when the client may still be sending: buffered bytes not yet handed over, or a
    // request whose body was left unread or has an unknown length.
    if (!peer_closed_ && (available() > 0 || (head_read_ && !request_consumed()))) {
        ::shutdown(fd_, SHUT_WR);
        const auto until = Clock::now() + kLingerTime;
        std::array<char, kReadChunk> sink{};
        std::size_t drained = 0;
        // Draining stops after 2 seconds or 16 MiB, on a close or error from the client, or when
        // the server stops; would-block and interrupted reads keep it going.
        while (drained < kLingerBytes && wait_for(POLLIN, until) == Wait::Ready) {
            const ssize_t n = ::recv(fd_, sink.data(), sink.size(), 0);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                break;
            }
            drained += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace lumora::server
