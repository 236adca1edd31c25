/*
 * Holds the list of allowed origins and builds CORS headers by matching the request's Origin
 * against it exactly. for_service builds the list from the in-app origin, the two loopback names
 * with the port, and the listen host, leaving out a repeat.
 */
#include "api/cors.hpp"

#include <algorithm>

namespace lumora::api {

CorsPolicy::CorsPolicy(std::vector<std::string> allowed_origins)
    : origins_(std::move(allowed_origins)) {}

CorsPolicy CorsPolicy::for_service(std::string_view listen_host, int port) {
    const auto origin = [port](std::string_view scheme_and_host) {
        std::string text(scheme_and_host);
        text += ':';
        text += std::to_string(port);
        return text;
    };
    std::vector<std::string> origins{
        std::string(kInAppOrigin),
        origin("http://127.0.0.1"),
        origin("http://localhost"),
    };
    std::string host = "http://";
    if (listen_host.find(':') != std::string_view::npos) {
        host += '[';
        host += listen_host;
        host += ']';
    } else {
        host += listen_host;
    }
    std::string own = origin(host);
    if (std::find(origins.begin(), origins.end(), own) == origins.end()) {
        origins.push_back(std::move(own));
    }
    return CorsPolicy(std::move(origins));
}

bool CorsPolicy::allows(std::string_view origin) const {
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

HeaderList CorsPolicy::headers_for(std::optional<std::string_view> origin) const {
    // Vary is sent even when no CORS header is, so a shared cache keeps answers for different
    // origins apart.
    HeaderList headers{{"Vary", "Origin"}};
    if (!origin || !allows(*origin)) {
        return headers;
    }
    headers.emplace_back("Access-Control-Allow-Origin", std::string(*origin));
    headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    headers.emplace_back("Access-Control-Allow-Headers",
                         "content-type, authorization, idempotency-key");
    // Browsers may cache the preflight result for 600 seconds.
    headers.emplace_back("Access-Control-Max-Age", "600");
    return headers;
}

}  // namespace lumora::api
