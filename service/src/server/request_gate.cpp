/*
 * Decides, from headers alone, whether a request may reach a handler. The constructor turns the
 * listening host into the list of Host names to accept. refusal() then runs its checks in a fixed
 * order and returns the status of the first one that fails: the Host field (is_own_host, with
 * authority_of and is_address_literal), the Origin against the CORS policy for methods that may
 * change state, the announced Content-Length, and the Content-Type of POSTs to paths that take
 * JSON (is_json).
 */
#include "server/request_gate.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <utility>

#include "server/options.hpp"
#include "util/text.hpp"

namespace lumora::server {
namespace {

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct Authority {
    std::string host;  // lowercase, IPv6 in brackets
    int port;
};

// "name", "name:port", "[v6]", "[v6]:port"; no port means 80.
std::optional<Authority> authority_of(std::string_view field) {
    // The host keeps its brackets so it compares equal to the bracketed entries in names_:
    // "[::1]:8080" gives host "[::1]" and port "8080", while "Example.com" gives host
    // "example.com" and port 80.
    std::string_view host = field;
    std::string_view port;
    if (field.starts_with('[')) {
        const std::size_t close = field.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = field.substr(0, close + 1);
        const std::string_view rest = field.substr(close + 1);
        // Anything after "]" must start with a colon, so "[::1]x" is refused.
        if (!rest.empty() && !rest.starts_with(':')) {
            return std::nullopt;
        }
        port = rest.empty() ? rest : rest.substr(1);
    } else if (const std::size_t colon = field.find(':'); colon != std::string_view::npos) {
        host = field.substr(0, colon);
        port = field.substr(colon + 1);
    }
    // An empty port after a colon, as in "host:", also counts as 80; a port util::decimal cannot
    // read makes the whole field invalid.
    const std::optional<int> number_of_port = port.empty() ? 80 : util::decimal<int>(port);
    if (host.empty() || !number_of_port) {
        return std::nullopt;
    }
    return Authority{lowercase(host), *number_of_port};
}

bool is_address_literal(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    if (host.starts_with('[') && host.ends_with(']')) {
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1;
    }
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1;
}

bool is_json(std::string_view content_type) {
    // Parameters after ";" are dropped and the type is compared in lowercase, so
    // "Application/JSON; charset=utf-8" passes.
    return lowercase(util::trimmed(content_type.substr(0, content_type.find(';')))) ==
           "application/json";
}

}  // namespace

RequestGate::RequestGate(std::string_view host, int port, const api::CorsPolicy& cors,
                         std::size_t max_body_bytes, PathTest takes_json, PathLimit body_limit)
    : port_(port),
      cors_(cors),
      max_body_bytes_(max_body_bytes),
      takes_json_(std::move(takes_json)),
      body_limit_(std::move(body_limit)) {
    const std::string own(host);
    // An IPv6 listening host such as "::1" is stored as "[::1]", the form a Host field carries.
    names_.push_back(lowercase(own.find(':') == std::string::npos ? own : "[" + own + "]"));
    if (is_loopback_host(own)) {
        for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
            names_.emplace_back(name);
        }
    }
    // Listening on every address, the service is reached by any of the
    // machine's; an address literal cannot be rebound the way a name can.
    any_address_ = own == "0.0.0.0" || own == "::";
}

bool RequestGate::is_own_host(std::string_view host_field) const {
    const std::optional<Authority> authority = authority_of(util::trimmed(host_field));
    // The port must match exactly: with the service on 8080, a Host of "localhost" (port 80) is
    // refused with 421.
    if (!authority || authority->port != port_) {
        return false;
    }
    return std::find(names_.begin(), names_.end(), authority->host) != names_.end() ||
           (any_address_ && is_address_literal(authority->host));
}

std::optional<int> RequestGate::refusal(const httplib::Request& req) const {
    // A missing Host field, or more than one, gives 400 before any name is looked at.
    if (req.get_header_value_count("Host") != 1) {
        return 400;
    }
    if (!is_own_host(req.get_header_value("Host"))) {
        return 421;
    }
    const bool may_change_state =
        req.method != "GET" && req.method != "HEAD" && req.method != "OPTIONS";
    if (may_change_state && req.has_header("Origin") &&
        !cors_.allows(req.get_header_value("Origin"))) {
        return 403;
    }
    // A Content-Length that is not a plain decimal number gives 400, not 413.
    if (req.has_header("Content-Length")) {
        const std::optional<std::uint64_t> length =
            util::decimal<std::uint64_t>(util::trimmed(req.get_header_value("Content-Length")));
        if (!length) {
            return 400;
        }
        // A path's own limit counts only for POST and only when body_limit_ returns a value;
        // otherwise max_body_bytes_ applies. With a limit of 10, a Content-Length of 11 gives 413.
        const std::optional<std::size_t> own =
            body_limit_ && req.method == "POST" ? body_limit_(req.path) : std::nullopt;
        if (*length > own.value_or(max_body_bytes_)) {
            return 413;
        }
    }
    // This check runs last, so an oversized JSON POST gets 413 rather than 415.
    if (req.method == "POST" && takes_json_(req.path) &&
        !is_json(req.get_header_value("Content-Type"))) {
        return 415;
    }
    return std::nullopt;
}

}  // namespace lumora::server
