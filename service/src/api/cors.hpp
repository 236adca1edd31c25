// Which pages may read the service's answers: the in-app origin of the
// desktop host and the service's own origins (when it serves the page
// itself). Everyone else gets no CORS headers, so browsers keep the answers
// from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::api {

inline constexpr std::string_view kInAppOrigin = "lumora://app";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> allowed_origins);

    // lumora://app, http://127.0.0.1:<port>, http://localhost:<port>, and
    // http://<host>:<port> for the address the service listens on.
    static CorsPolicy for_service(std::string_view listen_host, int port);

    bool allows(std::string_view origin) const;

    // Headers to add to an answer for a request with this Origin header
    // (absent when the request had none). Vary: Origin always, because the
    // answer depends on it; the Access-Control-* headers only for allowed
    // origins.
    HeaderList headers_for(std::optional<std::string_view> origin) const;

    const std::vector<std::string>& origins() const { return origins_; }

private:
    std::vector<std::string> origins_;
};

}  // namespace lumora::api
