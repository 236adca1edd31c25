// What every request must pass before any handler sees it (and before a 100
// Continue invites its body):
//   - Host names this service as it listens (loopback also as 127.0.0.1,
//     localhost or [::1]): a page that rebinds its own name to 127.0.0.1
//     becomes same-origin with the service, but its requests still say the
//     page's name. 421 otherwise, 400 when Host is missing or repeated.
//   - A request that may change something (any method but GET, HEAD and
//     OPTIONS) with an Origin outside the CORS allow-list is refused, 403:
//     a cross-origin "simple" POST needs no preflight, so CORS alone would
//     only hide its answer after it had been carried out. Requests without
//     Origin (curl, the tests' own fetches) go on.
//   - An announced body larger than the service takes (or than its path
//     takes, for a path with a limit of its own): 413 before it is read.
//   - A POST to a path that takes JSON must say application/json: 415.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/cors.hpp"

namespace lumora::server {

class RequestGate {
public:
    using PathTest = std::function<bool(const std::string& path)>;
    using PathLimit = std::function<std::optional<std::size_t>(const std::string& path)>;

    // host and port as the service listens. cors must outlive the gate.
    // body_limit names the paths whose POST bodies have a limit other than
    // max_body_bytes.
    RequestGate(std::string_view host, int port, const api::CorsPolicy& cors,
                std::size_t max_body_bytes, PathTest takes_json, PathLimit body_limit = nullptr);

    // The status to refuse the request with, or nothing when it may go on.
    std::optional<int> refusal(const httplib::Request& req) const;
    // Whether a Host field's value names this service.
    bool is_own_host(std::string_view host_field) const;

private:
    std::vector<std::string> names_;  // lowercase, IPv6 in brackets
    bool any_address_ = false;        // listening on every address
    int port_;
    const api::CorsPolicy& cors_;
    std::size_t max_body_bytes_;
    PathTest takes_json_;
    PathLimit body_limit_;
};

}  // namespace lumora::server
