// The plain paths and the methods each one answers. The mount functions
// register their handlers here rather than on the HTTP server directly, so
// that a request with a method its path does not answer gets 405 with the
// Allow list instead of "not found", and so that the service knows which
// paths take a JSON body and which take raw bytes up to a size of their
// own. Get and Post keep the library's names and signatures: a mount
// function reads as it would on the server itself.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::api {

class PathTable {
public:
    // The server must outlive the table.
    explicit PathTable(httplib::Server& server) : server_(server) {}

    PathTable& Get(const std::string& pattern, httplib::Server::Handler handler);
    // A POST path takes a JSON body (Content-Type: application/json).
    PathTable& Post(const std::string& pattern, httplib::Server::Handler handler);
    // A POST path that an HTML form of the service's own pages sends to; the
    // request gate still refuses it from a foreign origin.
    PathTable& PostForm(const std::string& pattern, httplib::Server::Handler handler);
    // A POST path whose body is raw bytes (a picture) of any type, up to
    // max_bytes, which may exceed the service's limit for other bodies. The
    // request gate still refuses it from a foreign origin.
    PathTable& PostBytes(const std::string& pattern, std::size_t max_bytes,
                         httplib::Server::Handler handler);

    // The methods answered at this path, as an Allow field ("GET, HEAD,
    // OPTIONS"); empty when no pattern matches it. OPTIONS is answered
    // everywhere (CORS preflight), HEAD wherever GET is.
    std::string allowed_methods(const std::string& path) const;
    bool answers(std::string_view method, const std::string& path) const;
    // Whether a POST to this path must carry JSON.
    bool takes_json(const std::string& path) const;
    // The body size a POST to this path may have, when the path sets its own.
    std::optional<std::size_t> body_limit(const std::string& path) const;
    // The largest size any path sets; 0 when none does.
    std::size_t largest_body_limit() const;

private:
    struct Entry {
        std::string method;
        std::regex pattern;
        bool json_body = false;
        std::optional<std::size_t> max_body;
    };

    const Entry* post_entry(const std::string& path) const;

    httplib::Server& server_;
    std::vector<Entry> entries_;
};

}  // namespace lumora::api
