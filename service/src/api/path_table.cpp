/*
 * Records each registered path in its own list and also hands the handler to the httplib server,
 * so the service can later ask which methods a path answers and how its POST body must look. Post
 * marks a JSON body, PostForm marks none, and PostBytes sets its own size limit. Lookups go
 * through the entries in registration order and match the whole path, so when patterns overlap,
 * the earliest one decides.
 */
#include "api/path_table.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace lumora::api {

PathTable& PathTable::Get(const std::string& pattern, httplib::Server::Handler handler) {
    // std::regex is built before the server sees the pattern, so a pattern that throws regex_error
    // leaves both the table and the server unchanged.
    entries_.push_back({"GET", std::regex(pattern), false, std::nullopt});
    server_.Get(pattern, std::move(handler));
    return *this;
}

PathTable& PathTable::Post(const std::string& pattern, httplib::Server::Handler handler) {
    entries_.push_back({"POST", std::regex(pattern), true, std::nullopt});
    server_.Post(pattern, std::move(handler));
    return *this;
}

PathTable& PathTable::PostForm(const std::string& pattern, httplib::Server::Handler handler) {
    entries_.push_back({"POST", std::regex(pattern), false, std::nullopt});
    server_.Post(pattern, std::move(handler));
    return *this;
}

PathTable& PathTable::PostBytes(const std::string& pattern, std::size_t max_bytes,
                                httplib::Server::Handler handler) {
    entries_.push_back({"POST", std::regex(pattern), false, max_bytes});
    server_.Post(pattern, std::move(handler));
    return *this;
}

// Returns the first matching POST entry; if two POST patterns match one path, later entries never
// decide its JSON flag or its limit.
const PathTable::Entry* PathTable::post_entry(const std::string& path) const {
    for (const Entry& entry : entries_) {
        if (entry.method == "POST" && std::regex_match(path, entry.pattern)) {
            return &entry;
        }
    }
    return nullptr;
}

bool PathTable::takes_json(const std::string& path) const {
    const Entry* entry = post_entry(path);
    return entry != nullptr && entry->json_body;
}

std::optional<std::size_t> PathTable::body_limit(const std::string& path) const {
    const Entry* entry = post_entry(path);
    return entry != nullptr ? entry->max_body : std::nullopt;
}

// Entries without their own limit count as 0, so with no PostBytes paths the result is 0.
std::size_t PathTable::largest_body_limit() const {
    std::size_t largest = 0;
    for (const Entry& entry : entries_) {
        largest = std::max(largest, entry.max_body.value_or(0));
    }
    return largest;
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

// Example: a path registered only with Post gives "POST, OPTIONS"; one with Get and Post gives
// "GET, HEAD, POST, OPTIONS"; an unknown path gives "".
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
