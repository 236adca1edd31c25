#include "wire/typed_json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "wire/graph.hpp"
#include "wire/js_date.hpp"
#include "wire/js_number.hpp"
#include "wire/js_object.hpp"
#include "wire/json_text.hpp"
#include "wire/typed_array.hpp"

namespace lumora::wire {

namespace {

using detail::append_json_string;
using detail::kMaxNesting;

// Larger texts are refused rather than built: a graph that shares nodes can
// expand far beyond its own size when every occurrence is written out.
constexpr std::size_t kDefaultMaxText = std::size_t{256} << 20;

std::string escape_key(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    for (char c : key) {
        if (c == '.') out += '\\';
        out += c;
    }
    return out;
}

[[noreturn]] void too_deep() {
    throw FormatError("Value nested deeper than " + std::to_string(kMaxNesting) + " levels");
}

// ============================================================================
// Writing
// ============================================================================

// One node of the annotation tree: a type (with its own inner entries), or
// only inner entries for a container that was not itself transformed.
struct Tree;
using TreePtr = std::shared_ptr<const Tree>;
struct Tree {
    const char* type = nullptr;
    std::string type_arg;  // constructor name of a typed array
    std::vector<std::pair<std::string, TreePtr>> inner;
};

TreePtr make_leaf(const char* type) {
    auto t = std::make_shared<Tree>();
    t->type = type;
    return t;
}

// Leaves are shared: a large document holds thousands of ["Date"].
struct Leaves {
    TreePtr undefined = make_leaf("undefined");
    TreePtr bigint = make_leaf("bigint");
    TreePtr date = make_leaf("Date");
    TreePtr error = make_leaf("Error");
    TreePtr regexp = make_leaf("regexp");
    TreePtr number = make_leaf("number");
    TreePtr url = make_leaf("URL");
};

const Leaves& leaves() {
    static const Leaves l;
    return l;
}

// The inner entries of one container as they are gathered.
class Inner {
public:
    // A transformed child goes under its own key as it is; the entries of a
    // child that was not transformed are lifted under "key." with the key's
    // dots escaped.
    void add(const std::string& key, const TreePtr& child) {
        if (child->type != nullptr) {
            entries_.emplace_back(key, child);
            return;
        }
        std::string prefix = escape_key(key);
        prefix += '.';
        for (const auto& [k, t] : child->inner) entries_.emplace_back(prefix + k, t);
    }

    // JavaScript object semantics: a repeated key keeps its first place and
    // its last tree; array indices enumerate first.
    std::vector<std::pair<std::string, TreePtr>> finish() {
        detail::normalise_keys(entries_);
        return std::move(entries_);
    }

private:
    std::vector<std::pair<std::string, TreePtr>> entries_;
};

class Writer {
public:
    explicit Writer(std::size_t max_bytes) : max_bytes_(max_bytes) {}

    std::string run(const Value& root) {
        out_ = "{\"json\":";
        // The document object is level 1, so the value starts at level 2.
        const TreePtr tree = walk(root, nullptr, nullptr, 0, 2);
        const std::string equalities = equality_text();
        if (tree || !equalities.empty()) {
            out_ += ",\"meta\":{";
            if (tree) {
                out_ += "\"values\":";
                write_tree(*tree, 3);
            }
            if (!equalities.empty()) {
                if (tree) out_ += ',';
                out_ += "\"referentialEqualities\":";
                out_ += equalities;
            }
            out_ += '}';
        }
        out_ += '}';
        check_size();
        return std::move(out_);
    }

private:
    // A position in the value: parent position plus a member name or index.
    struct PathNode {
        const PathNode* parent;
        const std::string* name;  // nullptr: index
        std::size_t index;
        std::size_t length;  // number of keys from the root
    };

    // A non-primitive value met during the walk: where it was met, and its
    // converted form once done (written again wherever it occurs again).
    struct Identity {
        const PathNode* first = nullptr;
        std::vector<const PathNode*> more;
        bool active = false;  // being walked: meeting it again is a cycle
        bool done = false;
        std::size_t begin = 0;
        std::size_t size = 0;
        TreePtr tree;
    };

    void check_size() const {
        if (out_.size() > max_bytes_) {
            throw FormatError("Value too large to serialise (over " + std::to_string(max_bytes_) +
                              " bytes of text)");
        }
    }

    const PathNode* make_path(const PathNode* parent, const std::string* name, std::size_t index) {
        paths_.push_back({parent, name, index, parent != nullptr ? parent->length + 1 : 0});
        return &paths_.back();
    }

    Identity* new_identity() {
        identities_.emplace_back();
        return &identities_.back();
    }

    // JavaScript records every non-primitive under its identity in a Map:
    // objects by reference, and NaN and big integers by value (a Map key
    // compares with SameValueZero). Dates, errors and the like are objects
    // there too, but a Value holds them by value, so each is its own.
    Identity* identity_of(const Value& v) {
        switch (v.kind()) {
            case Kind::Number:
                if (!std::isnan(v.as_number())) return nullptr;
                if (nan_ == nullptr) nan_ = new_identity();
                return nan_;
            case Kind::BigInt: {
                auto [it, inserted] = bigints_.try_emplace(v.as_text(), nullptr);
                if (inserted) it->second = new_identity();
                return it->second;
            }
            case Kind::Array:
            case Kind::Object:
            case Kind::Set:
            case Kind::Map: {
                auto [it, inserted] = nodes_.try_emplace(v.identity(), nullptr);
                if (inserted) it->second = new_identity();
                return it->second;
            }
            default:
                return nullptr;
        }
    }

    void replay(std::size_t begin, std::size_t size) {
        if (out_.size() + size > max_bytes_) {
            throw FormatError("Value too large to serialise (over " + std::to_string(max_bytes_) +
                              " bytes of text)");
        }
        out_.reserve(out_.size() + size);  // no reallocation while copying from itself
        out_.append(out_.data() + begin, size);
    }

    void append_quoted_number_name(double x) {
        if (std::isnan(x)) {
            out_ += "\"NaN\"";
        } else if (std::isinf(x)) {
            out_ += x > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        } else {
            out_ += "\"-0\"";
        }
    }

    // Walks one value at `level` (the JSON nesting its brackets would open).
    TreePtr walk(const Value& v, const PathNode* parent, const std::string* name, std::size_t index,
                 int level) {
        Identity* id = identity_of(v);
        const PathNode* here = nullptr;
        if (id != nullptr) {
            here = make_path(parent, name, index);
            if (id->first == nullptr) {
                id->first = here;
            } else {
                id->more.push_back(here);
            }
            if (id->done) {
                replay(id->begin, id->size);
                return id->tree;
            }
        }
        const std::size_t begin = out_.size();
        TreePtr tree;
        switch (v.kind()) {
            case Kind::Undefined:
                out_ += "null";
                tree = leaves().undefined;
                break;
            case Kind::Null:
                out_ += "null";
                break;
            case Kind::Boolean:
                out_ += v.as_bool() ? "true" : "false";
                break;
            case Kind::Number: {
                const double x = v.as_number();
                if (std::isnan(x) || std::isinf(x) || (x == 0 && std::signbit(x))) {
                    append_quoted_number_name(x);
                    tree = leaves().number;
                } else {
                    detail::append_js_number(out_, x);
                }
                break;
            }
            case Kind::BigInt:
                out_ += '"';
                out_ += v.as_text();
                out_ += '"';
                tree = leaves().bigint;
                break;
            case Kind::String:
                append_json_string(out_, v.as_text());
                break;
            case Kind::Date:
                // An invalid date matches no rule and is written as it is,
                // which JSON.stringify turns into null.
                if (detail::is_valid_time(v.as_number())) {
                    out_ += '"';
                    detail::append_iso_date(out_, v.as_number());
                    out_ += '"';
                    tree = leaves().date;
                } else {
                    out_ += "null";
                }
                break;
            case Kind::RegExp: {
                std::string text = "/";
                text += v.as_text();
                text += '/';
                text += v.flags();
                append_json_string(out_, text);
                tree = leaves().regexp;
                break;
            }
            case Kind::Error:
                if (level > kMaxNesting) too_deep();
                out_ += "{\"name\":";
                append_json_string(out_, v.error_name());
                out_ += ",\"message\":";
                append_json_string(out_, v.as_text());
                out_ += '}';
                tree = leaves().error;
                break;
            case Kind::Url:
                append_json_string(out_, v.as_text());
                tree = leaves().url;
                break;
            case Kind::TypedArray: {
                if (level > kMaxNesting) too_deep();
                out_ += '[';
                bool first = true;
                for (double x : v.typed_elements()) {
                    if (!first) out_ += ',';
                    first = false;
                    // Array.from gives plain numbers; JSON.stringify writes
                    // the non-finite ones as null.
                    if (std::isfinite(x)) {
                        detail::append_js_number(out_, x);
                    } else {
                        out_ += "null";
                    }
                }
                out_ += ']';
                auto t = std::make_shared<Tree>();
                t->type = "typed-array";
                t->type_arg = v.as_text();
                tree = std::move(t);
                break;
            }
            case Kind::Array:
            case Kind::Object:
            case Kind::Set:
            case Kind::Map:
                if (id->active) {
                    // One of its own ancestors: the equality map restores it.
                    out_ += "null";
                    return nullptr;
                }
                tree = walk_container(v, *id, here, level);
                break;
        }
        if (id != nullptr) {
            id->done = true;
            id->begin = begin;
            id->size = out_.size() - begin;
            id->tree = tree;
        }
        check_size();
        return tree;
    }

    // A set member or map key as JavaScript holds it: never -0.
    static const Value& set_member(const Value& v) {
        static const Value kZero(0.0);
        if (v.is(Kind::Number) && v.as_number() == 0 && std::signbit(v.as_number())) return kZero;
        return v;
    }

    TreePtr walk_container(const Value& v, Identity& id, const PathNode* here, int level) {
        if (level > kMaxNesting) too_deep();
        id.active = true;
        Inner inner;
        const char* type = nullptr;
        switch (v.kind()) {
            case Kind::Set:
                type = "set";
                [[fallthrough]];
            case Kind::Array: {
                const auto& items = v.items();
                out_ += '[';
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i > 0) out_ += ',';
                    const TreePtr t = walk(type != nullptr ? set_member(items[i]) : items[i], here,
                                           nullptr, i, level + 1);
                    if (t) inner.add(std::to_string(i), t);
                }
                out_ += ']';
                break;
            }
            case Kind::Map: {
                type = "map";
                const auto& entries = v.entries();
                if (!entries.empty() && level + 1 > kMaxNesting) too_deep();
                out_ += '[';
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (i > 0) out_ += ',';
                    // Each entry is the array [key, value] at index i.
                    const PathNode* entry = make_path(here, nullptr, i);
                    out_ += '[';
                    const TreePtr tk =
                        walk(set_member(entries[i].first), entry, nullptr, 0, level + 2);
                    out_ += ',';
                    const TreePtr tv = walk(entries[i].second, entry, nullptr, 1, level + 2);
                    out_ += ']';
                    if (tk || tv) {
                        Inner pair;
                        if (tk) pair.add("0", tk);
                        if (tv) pair.add("1", tv);
                        auto t = std::make_shared<Tree>();
                        t->inner = pair.finish();
                        inner.add(std::to_string(i), t);
                    }
                }
                out_ += ']';
                break;
            }
            case Kind::Object: {
                const auto& members = v.members();
                out_ += '{';
                bool first = true;
                for (std::size_t i : detail::js_key_order(members)) {
                    const std::string& key = members[i].first;
                    if (key == "__proto__" || key == "constructor" || key == "prototype") {
                        throw FormatError("Detected property " + key +
                                          ". This is a prototype pollution risk, please remove it "
                                          "from your object.");
                    }
                    if (!first) out_ += ',';
                    first = false;
                    append_json_string(out_, key);
                    out_ += ':';
                    const TreePtr t = walk(members[i].second, here, &key, 0, level + 1);
                    if (t) inner.add(key, t);
                }
                out_ += '}';
                break;
            }
            default:
                break;
        }
        id.active = false;
        auto entries = inner.finish();
        if (type == nullptr && entries.empty()) return nullptr;
        auto t = std::make_shared<Tree>();
        t->type = type;
        t->inner = std::move(entries);
        return t;
    }

    void write_inner(const std::vector<std::pair<std::string, TreePtr>>& inner, int level) {
        if (level > kMaxNesting) too_deep();
        out_ += '{';
        bool first = true;
        for (const auto& [key, sub] : inner) {
            if (!first) out_ += ',';
            first = false;
            append_json_string(out_, key);
            out_ += ':';
            write_tree(*sub, level + 1);
        }
        out_ += '}';
    }

    void write_tree(const Tree& t, int level) {
        if (t.type == nullptr) {
            write_inner(t.inner, level);
            return;
        }
        if (level > kMaxNesting) too_deep();
        out_ += '[';
        if (t.type_arg.empty()) {
            out_ += '"';
            out_ += t.type;
            out_ += '"';
        } else {
            if (level + 1 > kMaxNesting) too_deep();
            out_ += "[\"";
            out_ += t.type;
            out_ += "\",";
            append_json_string(out_, t.type_arg);
            out_ += ']';
        }
        if (!t.inner.empty()) {
            out_ += ',';
            write_inner(t.inner, level + 1);
        }
        out_ += ']';
        check_size();
    }

    static std::string path_text(const PathNode* p) {
        std::vector<const PathNode*> chain;
        for (; p != nullptr && p->length > 0; p = p->parent) chain.push_back(p);
        std::string text;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (it != chain.rbegin()) text += '.';
            if ((*it)->name != nullptr) {
                text += escape_key(*(*it)->name);
            } else {
                text += std::to_string((*it)->index);
            }
        }
        return text;
    }

    void append_path_list(std::string& s, const std::vector<std::string>& paths) const {
        s += '[';
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) s += ',';
            append_json_string(s, paths[i]);
        }
        s += ']';
    }

    // Every identity met at two or more paths: shortest path first (ties in
    // walk order) as the representative of the others.
    std::string equality_text() const {
        std::vector<std::pair<std::string, std::vector<std::string>>> by_path;
        std::optional<std::vector<std::string>> root_list;
        for (const Identity& id : identities_) {
            if (id.more.empty()) continue;
            std::vector<const PathNode*> paths;
            paths.reserve(id.more.size() + 1);
            paths.push_back(id.first);
            paths.insert(paths.end(), id.more.begin(), id.more.end());
            std::stable_sort(paths.begin(), paths.end(), [](const PathNode* a, const PathNode* b) {
                return a->length < b->length;
            });
            std::vector<std::string> others;
            others.reserve(paths.size() - 1);
            for (std::size_t i = 1; i < paths.size(); ++i) others.push_back(path_text(paths[i]));
            if (paths[0]->length == 0) {
                root_list = std::move(others);
            } else {
                by_path.emplace_back(path_text(paths[0]), std::move(others));
            }
        }
        detail::normalise_keys(by_path);
        std::string s;
        auto append_map = [&] {
            s += '{';
            for (std::size_t i = 0; i < by_path.size(); ++i) {
                if (i > 0) s += ',';
                append_json_string(s, by_path[i].first);
                s += ':';
                append_path_list(s, by_path[i].second);
            }
            s += '}';
        };
        if (root_list) {
            s += '[';
            append_path_list(s, *root_list);
            if (!by_path.empty()) {
                s += ',';
                append_map();
            }
            s += ']';
        } else if (!by_path.empty()) {
            append_map();
        }
        return s;
    }

    std::size_t max_bytes_;
    std::string out_;
    std::deque<PathNode> paths_;
    std::deque<Identity> identities_;
    std::unordered_map<const void*, Identity*> nodes_;
    std::unordered_map<std::string, Identity*> bigints_;
    Identity* nan_ = nullptr;
};

// ============================================================================
// Reading
// ============================================================================

using Path = std::vector<std::string>;

// "a\.b.c" → ["a.b", "c"]; "" → [""]. A backslash not before a dot stays.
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

[[noreturn]] void leads_nowhere(const Path& path) {
    throw FormatError("Path \"" + joined(path) + "\" leads to nothing in the value");
}

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Undefined:
            return "undefined";
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return "boolean";
        case Kind::Number:
            return "number";
        case Kind::BigInt:
            return "big integer";
        case Kind::String:
            return "string";
        case Kind::Date:
            return "date";
        case Kind::RegExp:
            return "regular expression";
        case Kind::Error:
            return "error";
        case Kind::Url:
            return "URL";
        case Kind::TypedArray:
            return "typed array";
        case Kind::Array:
            return "array";
        case Kind::Object:
            return "object";
        case Kind::Set:
            return "set";
        case Kind::Map:
            return "map";
    }
    return "value";
}

// A unique key for a path, for looking paths up.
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

std::optional<std::size_t> index_in(const std::string& key, std::size_t size) {
    std::uint32_t index = 0;
    if (!detail::parse_array_index(key, index) || index >= size) return std::nullopt;
    return index;
}

// A position while walking a path: a value in the graph, or one entry of a
// map (whose key "0" is the entry's key and "1" its value). It points into
// the graph, so it is only good until the graph changes.
struct Cursor {
    Value* node;
    bool map_entry = false;
    std::size_t row = 0;
};

// One step down: object members, array and set positions, map entries by
// position as the writer numbered them.
Cursor child(const Cursor& at, const std::string& key, const Path& path) {
    Value& node = *at.node;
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
            if (auto i = index_in(key, node.entries().size())) return {&node, true, *i};
            break;
        case Kind::Array:
        case Kind::Set:
            if (auto i = index_in(key, node.items().size())) return {&node.items()[*i]};
            break;
        case Kind::Object: {
            auto& members = node.members();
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

Cursor get_at(Value& root, const Path& path, std::size_t length) {
    Cursor at{&root};
    for (std::size_t i = 0; i < length; ++i) at = child(at, path[i], path);
    return at;
}

const Value& value_at(const Cursor& at, const Path& path) {
    if (at.map_entry) leads_nowhere(path);  // a map entry is not a value of its own
    return *at.node;
}

// Puts value at `key` of the container under the cursor. A set member or map
// key is replaced in place; if it then equals another one, the two collapse
// into the first place as rebuilding the Set or Map would.
void assign_child(const Cursor& at, const std::string& key, const Value& value, const Path& path) {
    Value& node = *at.node;
    if (at.map_entry) {
        auto& entries = node.entries();
        if (at.row < entries.size()) {
            if (key == "1") {
                entries[at.row].second = value;
                return;
            }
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

// String(v) for what JSON can hold, for messages ("Unknown transformation: a,b").
void append_js_string(std::string& out, const Value& v) {
    switch (v.kind()) {
        case Kind::Undefined:
            out += "undefined";
            return;
        case Kind::Null:
            out += "null";
            return;
        case Kind::Boolean:
            out += v.as_bool() ? "true" : "false";
            return;
        case Kind::Number:
            detail::append_js_number(out, v.as_number());
            return;
        case Kind::String:
        case Kind::BigInt:
            out += v.as_text();
            return;
        case Kind::Array: {
            bool first = true;
            for (const auto& item : v.items()) {
                if (!first) out += ',';
                first = false;
                if (!item.is(Kind::Undefined) && !item.is(Kind::Null)) append_js_string(out, item);
            }
            return;
        }
        default:
            out += "[object Object]";
            return;
    }
}

std::string js_string(const Value& v) {
    std::string s;
    append_js_string(s, v);
    return s;
}

// Number(v).
double to_number(const Value& v) {
    switch (v.kind()) {
        case Kind::Number:
        case Kind::Date:
            return v.as_number();
        case Kind::Null:
            return 0;
        case Kind::Boolean:
            return v.as_bool() ? 1 : 0;
        case Kind::String:
            return detail::js_string_to_number(v.as_text());
        case Kind::BigInt:
            return detail::json_number_value(v.as_text());
        case Kind::Array:
            return detail::js_string_to_number(js_string(v));
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

// bigint, Date, number, regexp and URL annotations hold a string.
const std::string& annotated_text(const Value& v, const char* annotation) {
    if (!v.is(Kind::String)) {
        throw FormatError(std::string(annotation) + " annotation on a " + kind_name(v.kind()));
    }
    return v.as_text();
}

// BigInt(text): optional surrounding white space and sign, decimal digits;
// empty text is 0.
Value restore_bigint(const Value& v) {
    const std::string& text = annotated_text(v, "bigint");
    std::string_view s = detail::js_trim(text);
    if (s.empty()) return Value::bigint("0");
    std::string digits;
    if (s[0] == '-' || s[0] == '+') {
        if (s[0] == '-') digits += '-';
        s.remove_prefix(1);
    }
    const bool decimal =
        !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal) throw FormatError("Cannot convert " + text + " to a BigInt");
    digits.append(s);
    return Value::bigint(std::move(digits));
}

Value restore_date(const Value& v) {
    return Value::date(detail::parse_date_text(annotated_text(v, "Date")));
}

// new Error(String(message)) with its name set to String(name).
Value restore_error(const Value& v) {
    if (!v.is(Kind::Object))
        throw FormatError("Error annotation on a " + std::string(kind_name(v.kind())));
    auto text = [](const Value* m) {
        return m == nullptr ? std::string("undefined") : js_string(*m);
    };
    return Value::error(text(v.find("name")), text(v.find("message")));
}

Value restore_regexp(const Value& v) {
    const std::string& text = annotated_text(v, "regexp");
    // The body lies between the first character and the last '/', the flags
    // after it (String.prototype.slice semantics when there is no '/').
    const std::size_t slash = text.rfind('/');
    std::string body;
    std::string flags;
    if (slash == std::string::npos) {
        body = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
        flags = text;
    } else {
        body = slash >= 1 ? text.substr(1, slash - 1) : std::string();
        flags = text.substr(slash + 1);
    }
    try {
        return Value::regexp(std::move(body), flags);
    } catch (const std::invalid_argument&) {
        throw FormatError("Invalid flags supplied to RegExp constructor '" + flags + "'");
    }
}

// meta.referentialEqualities: groups of a representative path and the paths
// of its copies (the root group first when the root is shared).
struct EqualityGroup {
    Path representative;
    std::vector<Path> others;
};

struct Equalities {
    std::vector<EqualityGroup> groups;
    std::unordered_map<std::string, std::size_t> group_of_copy;  // path_id → group
};

std::vector<Path> read_path_list(const Value& list) {
    if (!list.is(Kind::Array)) throw FormatError("Malformed referential equalities");
    std::vector<Path> paths;
    paths.reserve(list.items().size());
    for (const auto& p : list.items()) {
        if (!p.is(Kind::String)) throw FormatError("Malformed referential equalities");
        paths.push_back(parsed_path(p.as_text()));
    }
    return paths;
}

void read_path_table(const Value& table, std::vector<EqualityGroup>& groups) {
    if (!table.is(Kind::Object)) throw FormatError("Malformed referential equalities");
    for (const auto& [representative, list] : table.members()) {
        groups.push_back({parsed_path(representative), read_path_list(list)});
    }
}

Equalities read_equalities(const Value* equalities) {
    Equalities out;
    if (equalities == nullptr || equalities->is(Kind::Null)) return out;
    if (equalities->is(Kind::Array)) {
        const auto& parts = equalities->items();
        if (parts.empty() || parts.size() > 2)
            throw FormatError("Malformed referential equalities");
        out.groups.push_back({Path(), read_path_list(parts[0])});
        if (parts.size() == 2) read_path_table(parts[1], out.groups);
    } else {
        read_path_table(*equalities, out.groups);
    }
    for (std::size_t g = 0; g < out.groups.size(); ++g) {
        validate_path(out.groups[g].representative);
        for (const auto& other : out.groups[g].others) {
            validate_path(other);
            out.group_of_copy[path_id(other)] = g;
        }
    }
    return out;
}

// Which positions the equality map fills in, whatever path leads to them.
//
// The writer lists a copy under the path it walked, and it walks a shared
// container only where it met it first, which need not be where the
// equality map keeps it (the shortest path). A shared set or map that also
// holds one of its ancestors is annotated at each of its positions, while the
// member cut from the cycle is listed under only one of them. So positions
// are compared by the place they finally stand for: the longest listed prefix
// of a path is replaced by the place of its group's representative.
class CopyPlaces {
public:
    explicit CopyPlaces(const Equalities& eq) : eq_(eq), resolving_(eq.groups.size(), false) {}

    bool empty() const { return eq_.group_of_copy.empty(); }

    // Whether the position under `parent` at `key` is a listed copy.
    bool is_copy(const Path& parent, const std::string& key) {
        if (!places_) {
            places_.emplace();
            for (const auto& group : eq_.groups) {
                for (const auto& other : group.others) {
                    Path at = place(Path(other.begin(), other.end() - 1));
                    at.push_back(other.back());
                    places_->insert(path_id(at));
                }
            }
        }
        Path at = place(parent);
        at.push_back(key);
        return places_->count(path_id(at)) != 0;
    }

private:
    Path place(const Path& path) {
        std::string id;
        std::optional<std::size_t> group;
        std::size_t rest = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            append_path_id(id, path[i]);
            const auto found = eq_.group_of_copy.find(id);
            if (found != eq_.group_of_copy.end()) {
                group = found->second;
                rest = i + 1;
            }
        }
        // A group whose representative runs through its own copies has no
        // place; applying the equalities reports it.
        if (!group || resolving_[*group]) return path;
        if (++chain_ > kMaxNesting) throw FormatError("Referential equalities chained too deeply");
        resolving_[*group] = true;
        Path base = place(eq_.groups[*group].representative);
        resolving_[*group] = false;
        --chain_;
        base.insert(base.end(), path.begin() + static_cast<std::ptrdiff_t>(rest), path.end());
        return base;
    }

    const Equalities& eq_;
    std::vector<bool> resolving_;
    std::optional<std::unordered_set<std::string>> places_;
    int chain_ = 0;
};

// A set member or map key that the equality map replaces later is held by
// a stand-in of its own until then: two cycles cut to null would otherwise
// collapse into one member and shift every position after it.
Value stand_in_if_copy(const Value& item, const Path& origin, std::size_t index, bool map_key,
                       CopyPlaces& copies) {
    if (copies.empty()) return item;
    bool copy = false;
    if (map_key) {
        Path entry = origin;
        entry.push_back(std::to_string(index));
        copy = copies.is_copy(entry, "0");
    } else {
        copy = copies.is_copy(origin, std::to_string(index));
    }
    return copy ? Value::object() : item;
}

Value restore_set(const Value& v, const Path& origin, CopyPlaces& copies) {
    if (!v.is(Kind::Array))
        throw FormatError("set annotation on a " + std::string(kind_name(v.kind())));
    std::vector<Value> items;
    items.reserve(v.items().size());
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        items.push_back(stand_in_if_copy(v.items()[i], origin, i, false, copies));
    }
    return Value::set(std::move(items));
}

Value restore_map(const Value& v, const Path& origin, CopyPlaces& copies) {
    if (!v.is(Kind::Array))
        throw FormatError("map annotation on a " + std::string(kind_name(v.kind())));
    std::vector<std::pair<Value, Value>> entries;
    entries.reserve(v.items().size());
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        const Value& entry = v.items()[i];
        if (!entry.is(Kind::Array)) throw FormatError("Map entry is not an array");
        const auto& kv = entry.items();
        entries.emplace_back(
            stand_in_if_copy(kv.empty() ? Value() : kv[0], origin, i, true, copies),
            kv.size() < 2 ? Value() : kv[1]);
    }
    return Value::map(std::move(entries));
}

Value restore_url(const Value& v) {
    const std::string& href = annotated_text(v, "URL");
    // An absolute URL starts with a scheme: a letter, then letters, digits,
    // '+', '-' or '.', then ':'.
    const auto colon = href.find(':');
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    bool ok = colon != std::string::npos && colon > 0 && alpha(href[0]);
    for (std::size_t i = 1; ok && i < colon; ++i) {
        const char c = href[i];
        ok = alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }
    if (!ok) throw FormatError("Invalid URL: " + href);
    return Value::url(href);
}

Value restore_typed_array(const Value& v, const std::string& constructor_name) {
    if (!v.is(Kind::Array)) {
        throw FormatError(constructor_name + " annotation on a " +
                          std::string(kind_name(v.kind())));
    }
    std::vector<double> elements;
    elements.reserve(v.items().size());
    for (const auto& item : v.items()) elements.push_back(to_number(item));
    return Value::typed_array(constructor_name, std::move(elements));
}

Value untransform(const Value& v, const Value& type, const Path& origin, CopyPlaces& copies) {
    if (type.is(Kind::Array)) {
        const auto& t = type.items();
        if (!t.empty() && t[0].is(Kind::String)) {
            const std::string& head = t[0].as_text();
            if (head == "symbol") throw FormatError("Trying to deserialize unknown symbol");
            if (head == "class") {
                throw FormatError("Trying to deserialize unknown class '" +
                                  js_string(t.size() > 1 ? t[1] : Value()) + "'");
            }
            if (head == "custom") throw FormatError("Trying to deserialize unknown custom value");
            if (head == "typed-array") {
                if (t.size() < 2 || !t[1].is(Kind::String) ||
                    !detail::is_typed_array_name(t[1].as_text())) {
                    throw FormatError("Trying to deserialize unknown typed array");
                }
                return restore_typed_array(v, t[1].as_text());
            }
        }
    } else if (type.is(Kind::String)) {
        const std::string& name = type.as_text();
        if (name == "undefined") return Value();
        if (name == "bigint") return restore_bigint(v);
        if (name == "Date") return restore_date(v);
        if (name == "Error") return restore_error(v);
        if (name == "regexp") return restore_regexp(v);
        if (name == "set") return restore_set(v, origin, copies);
        if (name == "map") return restore_map(v, origin, copies);
        if (name == "number")
            return Value(detail::js_string_to_number(annotated_text(v, "number")));
        if (name == "URL") return restore_url(v);
    }
    throw FormatError("Unknown transformation: " + js_string(type));
}

// Applies meta.values. An annotation is [type] or [type, inner]; inner maps
// relative paths to annotations. The entries inside a node are restored
// before the node itself, so a set's members and a map's keys are already
// restored when the set or map is built.
class Restorer {
public:
    Restorer(Value& root, CopyPlaces& copies) : root_(root), copies_(copies) {}

    void apply_tree(const Value& tree) {
        Path origin;
        if (tree.is(Kind::Array)) {
            apply_annotation(tree, origin);
        } else if (tree.is(Kind::Object)) {
            apply_inner(tree, origin);
        } else {
            throw FormatError("meta.values is not an annotation tree");
        }
    }

private:
    void apply_inner(const Value& inner, Path& origin) {
        for (const auto& [key, annotation] : inner.members()) {
            const std::size_t mark = origin.size();
            append_parsed_path(origin, key);
            validate_path(origin);
            apply_annotation(annotation, origin);
            origin.resize(mark);
        }
    }

    void apply_annotation(const Value& annotation, Path& origin) {
        if (!annotation.is(Kind::Array) || annotation.items().empty() ||
            annotation.items().size() > 2) {
            throw FormatError("Malformed annotation at \"" + joined(origin) + "\"");
        }
        const auto& parts = annotation.items();
        if (parts.size() == 2) {
            if (!parts[1].is(Kind::Object)) {
                throw FormatError("Malformed annotation at \"" + joined(origin) + "\"");
            }
            apply_inner(parts[1], origin);
        }
        if (origin.empty()) {
            root_ = untransform(root_, parts[0], origin, copies_);
            return;
        }
        const Cursor parent = get_at(root_, origin, origin.size() - 1);
        const Value restored = untransform(value_at(child(parent, origin.back(), origin), origin),
                                           parts[0], origin, copies_);
        assign_child(parent, origin.back(), restored, origin);
    }

    Value& root_;
    CopyPlaces& copies_;
};

// Puts each group's object at each of its copy paths. Every path is resolved
// against the graph as it will finally be: a path that passes through a copy
// continues in that copy's representative. Applying the entries one by one
// instead could fix up a copy that a later entry throws away, losing the
// sharing.
class EqualityResolver {
public:
    EqualityResolver(Value& root, const Equalities& eq)
        : root_(root), eq_(eq), canonical_(eq.groups.size()), resolving_(eq.groups.size(), false) {}

    void apply() {
        // Every parent is resolved before anything changes; each keeps a
        // handle to its container, which assignments share.
        struct Assignment {
            Value parent;
            bool map_entry;
            std::size_t row;
            const Path* path;
            std::size_t group;
        };
        std::vector<Assignment> assignments;
        for (std::size_t g = 0; g < eq_.groups.size(); ++g) {
            canonical_of(g);
            for (const auto& other : eq_.groups[g].others) {
                const Cursor at = resolve(other, other.size() - 1);
                assignments.push_back({*at.node, at.map_entry, at.row, &other, g});
            }
        }
        for (auto& a : assignments) {
            assign_child(Cursor{&a.parent, a.map_entry, a.row}, a.path->back(),
                         *canonical_[a.group], *a.path);
        }
    }

private:
    const Value& canonical_of(std::size_t g) {
        if (canonical_[g]) return *canonical_[g];
        if (resolving_[g]) throw FormatError("Circular referential equalities");
        // A representative inside another group's copy resolves that group
        // first; bound how long such a chain may be.
        if (++chain_ > kMaxNesting) throw FormatError("Referential equalities chained too deeply");
        resolving_[g] = true;
        const Path& rep = eq_.groups[g].representative;
        canonical_[g] = value_at(resolve(rep, rep.size()), rep);
        resolving_[g] = false;
        --chain_;
        return *canonical_[g];
    }

    // The position of the first `length` keys of path.
    Cursor resolve(const Path& path, std::size_t length) {
        Cursor at{&root_};
        std::string id;
        for (std::size_t i = 0; i < length; ++i) {
            append_path_id(id, path[i]);
            const auto copy = eq_.group_of_copy.find(id);
            if (copy != eq_.group_of_copy.end()) {
                canonical_of(copy->second);
                at = Cursor{&*canonical_[copy->second]};
            } else {
                at = child(at, path[i], path);
            }
        }
        return at;
    }

    Value& root_;
    const Equalities& eq_;
    std::vector<std::optional<Value>> canonical_;
    std::vector<bool> resolving_;
    int chain_ = 0;
};

}  // namespace

std::string serialize(const Value& value) { return Writer(kDefaultMaxText).run(value); }

std::string serialize(const Value& value, std::size_t max_text_bytes) {
    return Writer(max_text_bytes).run(value);
}

Value deserialize(const std::string& text) {
    const Value doc = detail::parse_json(text);
    const Value* json = doc.find("json");
    if (!doc.is(Kind::Object) || json == nullptr) throw FormatError("Not a TypedJson document");
    Value root = *json;
    const Value* meta = doc.find("meta");
    if (meta == nullptr || meta->is(Kind::Null)) return root;
    if (!meta->is(Kind::Object)) throw FormatError("Not a TypedJson document");

    // Read the equalities first: building sets and maps needs to know which
    // of their members are copies.
    const Equalities equalities = read_equalities(meta->find("referentialEqualities"));
    CopyPlaces copies(equalities);

    const Value* values = meta->find("values");
    if (values != nullptr && !values->is(Kind::Null)) Restorer(root, copies).apply_tree(*values);
    if (equalities.groups.empty()) return root;

    // Up to here the value is a tree. Equalities can make cycles, also in
    // parts they then cut off from the root; empty every node that does not
    // stay reachable (or all of them on failure) so that nothing leaks.
    auto nodes = detail::reachable_containers(root);
    try {
        EqualityResolver(root, equalities).apply();
    } catch (...) {
        for (auto& n : nodes) detail::clear_container(n);
        throw;
    }
    std::unordered_set<const void*> kept;
    for (const auto& n : detail::reachable_containers(root)) kept.insert(n.identity());
    for (auto& n : nodes) {
        if (kept.count(n.identity()) == 0) detail::clear_container(n);
    }
    return root;
}

}  // namespace lumora::wire
