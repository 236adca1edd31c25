// Paths in TypedJson's annotations and equality lists, and the positions in
// a value that they lead to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "wire/js_object.hpp"
#include "wire/typed_json.hpp"
#include "wire/typed_json_internal.hpp"

namespace lumora::wire::detail::typed_json {

namespace {

// Every failed step in a path ends here. The message shows the whole path, re-escaped, not only
// the step that failed.
[[noreturn]] void leads_nowhere(const Path& path) {
    throw FormatError("Path \"" + joined(path) + "\" leads to nothing in the value");
}

// A key leads to a position only if detail::parse_array_index accepts it and the index is below
// size. Any other key yields nullopt, which the callers turn into leads_nowhere.
std::optional<std::size_t> index_in(const std::string& key, std::size_t size) {
    std::uint32_t index = 0;
    if (!detail::parse_array_index(key, index) || index >= size) return std::nullopt;
    return index;
}

}  // namespace

// Backslashes are not themselves escaped. Only a backslash directly before a dot is read back as
// an escape.
std::string escape_key(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    for (char c : key) {
        if (c == '.') out += '\\';
        out += c;
    }
    return out;
}

// Splits on unescaped dots and turns "\." into a literal dot. The last segment is pushed even when
// it is empty, so "a." becomes ["a", ""]. Because the segments are appended, a caller can extend
// an existing path and later truncate it back.
void append_parsed_path(Path& path, std::string_view key) {
    std::string segment;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '\\' && i + 1 < key.size() && key[i + 1] == '.') {
            segment += '.';
            ++i;
        } else if (c == '.') {
            path.push_back(std::move(segment));
            segment.clear();
        } else {
            segment += c;
        }
    }
    path.push_back(std::move(segment));
}

Path parsed_path(std::string_view key) {
    Path path;
    append_parsed_path(path, key);
    return path;
}

// The check runs on every segment of the path, wherever it sits, so "a.__proto__.b" is refused
// just as "__proto__" is.
void validate_path(const Path& path) {
    auto has = [&path](std::string_view key) {
        return std::find(path.begin(), path.end(), key) != path.end();
    };
    if (has("__proto__")) throw FormatError("__proto__ is not allowed as a property");
    if (has("prototype")) throw FormatError("prototype is not allowed as a property");
    if (has("constructor")) throw FormatError("constructor is not allowed as a property");
}

std::string joined(const Path& path) {
    std::string s;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) s += '.';
        s += escape_key(path[i]);
    }
    return s;
}

// The length prefix keeps segment boundaries apart. ["a:1"] gives "3:a:1", while ["a","1"] gives
// "1:a1:1".
void append_path_id(std::string& id, const std::string& key) {
    id += std::to_string(key.size());
    id += ':';
    id += key;
}

std::string path_id(const Path& path) {
    std::string id;
    for (const auto& key : path) append_path_id(id, key);
    return id;
}

Cursor child(const Cursor& at, const std::string& key, const Path& path) {
    Value& node = *at.node;
    // Inside a map entry only "0" (the key) and "1" (the value) lead anywhere. The row is checked
    // again because the entries may have shrunk since the cursor was made.
    if (at.map_entry) {
        auto& entries = node.entries();
        if (at.row < entries.size()) {
            if (key == "0") return {&entries[at.row].first};
            if (key == "1") return {&entries[at.row].second};
        }
        leads_nowhere(path);
    }
    switch (node.kind()) {
        case Kind::Map:
            // A map is stepped into by entry position. The result is an entry cursor, not a value,
            // and a further "0" or "1" step is needed to reach the key or the value.
            if (auto i = index_in(key, node.entries().size())) return {&node, true, *i};
            break;
        case Kind::Array:
        case Kind::Set:
            if (auto i = index_in(key, node.items().size())) return {&node.items()[*i]};
            break;
        case Kind::Object: {
            auto& members = node.members();
            // Members are searched from the last one back, so a repeated name resolves to its
            // final occurrence.
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                if (it->first == key) return {&it->second};
            }
            break;
        }
        default:
            break;
    }
    leads_nowhere(path);
}

// Follows the first `length` keys from the root, and `length` 0 yields the root itself. Error
// messages name the whole path, not the prefix.
Cursor get_at(Value& root, const Path& path, std::size_t length) {
    Cursor at{&root};
    for (std::size_t i = 0; i < length; ++i) at = child(at, path[i], path);
    return at;
}

const Value& value_at(const Cursor& at, const Path& path) {
    if (at.map_entry) leads_nowhere(path);  // a map entry is not a value of its own
    return *at.node;
}

void assign_child(const Cursor& at, const std::string& key, const Value& value, const Path& path) {
    Value& node = *at.node;
    if (at.map_entry) {
        auto& entries = node.entries();
        if (at.row < entries.size()) {
            if (key == "1") {
                entries[at.row].second = value;
                return;
            }
            // A changed map key may now equal another key. dedupe_map_entries merges them, which
            // can shift the row of every later entry.
            if (key == "0") {
                entries[at.row].first = value;
                detail::dedupe_map_entries(entries);
                return;
            }
        }
        leads_nowhere(path);
    }
    switch (node.kind()) {
        case Kind::Set: {
            auto& items = node.items();
            // After the replacement the set may hold two equal members, and dedupe_set_items
            // collapses them, shifting later positions down by one.
            if (auto i = index_in(key, items.size())) {
                items[*i] = value;
                detail::dedupe_set_items(items);
                return;
            }
            break;
        }
        case Kind::Array: {
            auto& items = node.items();
            if (auto i = index_in(key, items.size())) {
                items[*i] = value;
                return;
            }
            break;
        }
        case Kind::Object: {
            auto& members = node.members();
            // As in child, the last member with the name is the one replaced.
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                if (it->first == key) {
                    it->second = value;
                    return;
                }
            }
            break;
        }
        default:
            break;
    }
    leads_nowhere(path);
}

}  // namespace lumora::wire::detail::typed_json
