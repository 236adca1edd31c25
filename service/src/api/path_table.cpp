#include "api/path_table.hpp"

#include <array>
#include <utility>

namespace lumora::api {

PathTable& PathTable::Get(const std::string& pattern, httplib::Server::Handler handler) {
    entries_.push_back({"GET", std::regex(pattern)});
    server_.Get(pattern, std::move(handler));
    return *this;
}

PathTable& PathTable::Post(const std::string& pattern, httplib::Server::Handler handler) {
    entries_.push_back({"POST", std::regex(pattern), true});
    server_.Post(pattern, std::move(handler));
    return *this;
}

PathTable& PathTable::PostForm(const std::string& pattern, httplib::Server::Handler handler) {
    entries_.push_back({"POST", std::regex(pattern), false});
    server_.Post(pattern, std::move(handler));
    return *this;
}

bool PathTable::takes_json(const std::string& path) const {
    for (const Entry& entry : entries_) {
        if (entry.method == "POST" && std::regex_match(path, entry.pattern)) {
            return entry.json_body;
        }
    }
    return false;
}

bool PathTable::answers(std::string_view method, const std::string& path) const {
    for (const Entry& entry : entries_) {
        // Matched as the library matches: the whole path.
        if (entry.method == method && std::regex_match(path, entry.pattern)) {
            return true;
        }
    }
    return false;
}

std::string PathTable::allowed_methods(const std::string& path) const {
    const bool get = answers("GET", path);
    const bool post = answers("POST", path);
    if (!get && !post) {
        return "";
    }
    std::string allow;
    for (const auto& [on, names] :
         std::array<std::pair<bool, const char*>, 2>{{{get, "GET, HEAD, "}, {post, "POST, "}}}) {
        if (on) {
            allow += names;
        }
    }
    return allow + "OPTIONS";
}

}  // namespace lumora::api
