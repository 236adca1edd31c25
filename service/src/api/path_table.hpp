// The plain paths and the methods each one answers. The mount functions
// register their handlers here rather than on the HTTP server directly, so
// that a request with a method its path does not answer gets 405 with the
// Allow list instead of "not found", and so that the service knows which
// paths take a JSON body. Get and Post keep the library's names and
// signatures: a mount function reads as it would on the server itself.
#pragma once

#include <httplib.h>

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

    // The methods answered at this path, as an Allow field ("GET, HEAD,
    // OPTIONS"); empty when no pattern matches it. OPTIONS is answered
    // everywhere (CORS preflight), HEAD wherever GET is.
    std::string allowed_methods(const std::string& path) const;
    bool answers(std::string_view method, const std::string& path) const;
    // Whether a POST to this path must carry JSON.
    bool takes_json(const std::string& path) const;

private:
    struct Entry {
        std::string method;
        std::regex pattern;
        bool json_body = false;
    };

    httplib::Server& server_;
    std::vector<Entry> entries_;
};

}  // namespace lumora::api
