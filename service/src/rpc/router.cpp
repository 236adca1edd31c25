/*
 * Registers handlers under dotted procedure paths, each path once, in a map ordered by path, and
 * finds them by name without copying the requested path. Context reads request headers by
 * case-insensitive name, and the first match wins.
 */
#include "rpc/router.hpp"

#include <stdexcept>

#include "util/text.hpp"

namespace lumora::rpc {

std::optional<std::string_view> Context::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (util::equals_ignoring_case(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> Context::bearer_token() const {
    const std::optional<std::string_view> value = header("authorization");
    return value ? util::bearer_token(*value) : std::nullopt;
}

// Splits the path at dots and requires every segment to be non-empty: "a.b" passes, while "", ".a"
// and "a..b" fail inside the loop, and "a." fails through the final check.
bool is_valid_procedure_path(std::string_view path) {
    bool segment_empty = true;
    for (const char c : path) {
        if (c == '.') {
            if (segment_empty) {
                return false;
            }
            segment_empty = true;
        } else if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
            segment_empty = false;
        } else {
            return false;
        }
    }
    return !segment_empty;
}

Router& Router::query(std::string path, Handler handler) {
    return add(std::move(path), ProcedureKind::Query, std::move(handler));
}

Router& Router::mutation(std::string path, Handler handler) {
    return add(std::move(path), ProcedureKind::Mutation, std::move(handler));
}

Router& Router::add(std::string path, ProcedureKind kind, Handler handler) {
    if (!is_valid_procedure_path(path)) {
        throw std::invalid_argument("malformed procedure path: " + path);
    }
    if (!handler) {
        throw std::invalid_argument("procedure without a handler: " + path);
    }
    // try_emplace leaves the map unchanged when the path is taken, so a second registration throws
    // and the first handler stays.
    const auto [it, inserted] =
        procedures_.try_emplace(std::move(path), Procedure{kind, std::move(handler)});
    if (!inserted) {
        throw std::invalid_argument("procedure registered twice: " + it->first);
    }
    return *this;
}

const Procedure* Router::find(std::string_view path) const {
    // The transparent comparator lets a string_view be looked up directly. The returned pointer
    // points into the map, and std::map keeps it valid across later insertions.
    const auto it = procedures_.find(path);
    return it == procedures_.end() ? nullptr : &it->second;
}

// Names come out in the map's sorted order.
std::vector<std::string> Router::paths() const {
    std::vector<std::string> names;
    names.reserve(procedures_.size());
    for (const auto& entry : procedures_) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace lumora::rpc
