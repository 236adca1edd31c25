// Reading TypedJson: the value from "json", each annotation in meta.values
// turned back into the value it stands for, then the shared objects.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "wire/graph.hpp"
#include "wire/js_date.hpp"
#include "wire/js_number.hpp"
#include "wire/json_text.hpp"
#include "wire/typed_array.hpp"
#include "wire/typed_json.hpp"
#include "wire/typed_json_internal.hpp"

namespace lumora::wire::detail::typed_json {

namespace {

// Gives readable kind names for the error messages built below.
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
    // Dates give their time value. BigInt text is read as a JSON number. An array goes through its
    // string form, so [5] is converted from "5". Any other kind gives NaN.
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
    // Refuses any annotation whose value is not a JSON string, naming the annotation and the kind
    // it found.
    if (!v.is(Kind::String)) {
        throw FormatError(std::string(annotation) + " annotation on a " + kind_name(v.kind()));
    }
    return v.as_text();
}

// BigInt(text): optional surrounding white space and sign, decimal digits;
// empty text is 0.
Value restore_bigint(const Value& v) {
    // White space is trimmed, a '+' is dropped and a '-' is kept. Only decimal digits may follow,
    // and leading zeros are kept as written. For example, " +42 " gives "42", while "-" or "1e3"
    // is refused.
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
    // A missing name or message becomes the text "undefined". Other members of the object are
    // ignored.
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

// A set member or map key that the equality map replaces later is held by
// a stand-in of its own until then: two cycles cut to null would otherwise
// collapse into one member and shift every position after it.
Value stand_in_if_copy(const Value& item, const Path& origin, std::size_t index, bool map_key,
                       CopyPlaces& copies) {
    // With no copies listed there is nothing to look up, so every item passes through unchanged.
    if (copies.empty()) return item;
    bool copy = false;
    if (map_key) {
        // The writer numbers a map entry as the array [key, value]. The key therefore stands at
        // origin.index.0, and the entry path is built before asking about key "0".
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
    // Items are built in index order, so the positions checked for copies match the writer's
    // numbering.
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
        // Missing parts of a short entry become Value(), which is undefined. So [k] gets an
        // undefined value, [] gets an undefined key and value, and anything past the second
        // element is ignored.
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
    // Only the scheme is checked. For example, "mailto:x" passes, while "1a:x", ":x" and "/path"
    // are refused.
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
    // Each element goes through to_number. A non-finite element, which the writer wrote as null,
    // therefore comes back as 0.
    for (const auto& item : v.items()) elements.push_back(to_number(item));
    return Value::typed_array(constructor_name, std::move(elements));
}

Value untransform(const Value& v, const Value& type, const Path& origin, CopyPlaces& copies) {
    // An array type must start with a string to be recognised. ["class","Point"] is refused as an
    // unknown class 'Point', and anything unmatched reaches the final throw. For example, [1,2]
    // gives "Unknown transformation: 1,2".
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
        // "undefined" ignores the written value (the writer wrote null) and gives Value().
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

    // An array is the root's own annotation. An object holds only inner entries, keyed by paths
    // from the root.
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
    // One Path is reused across the whole recursion. Each key's segments are appended and then cut
    // back to the mark, so the key "a\.b.c" adds ["a.b", "c"] and removes them afterwards.
    void apply_inner(const Value& inner, Path& origin) {
        for (const auto& [key, annotation] : inner.members()) {
            const std::size_t mark = origin.size();
            append_parsed_path(origin, key);
            // Each key's segments are checked as they are appended, before any step into the
            // value.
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
        // Inner entries are applied before this node's own type, so the restored children are in
        // place when the container is rebuilt.
        if (parts.size() == 2) {
            if (!parts[1].is(Kind::Object)) {
                throw FormatError("Malformed annotation at \"" + joined(origin) + "\"");
            }
            apply_inner(parts[1], origin);
        }
        if (origin.empty()) {
            // The root has no parent to assign into, so it is replaced wholesale.
            root_ = untransform(root_, parts[0], origin, copies_);
            return;
        }
        // The parent cursor is taken only after the inner entries are applied. Their assignments
        // can merge set members or map keys, which invalidates any earlier cursor.
        const Cursor parent = get_at(root_, origin, origin.size() - 1);
        // value_at refuses a path that ends on a map entry itself, for example "m.0" without a
        // further "0" or "1".
        const Value restored = untransform(value_at(child(parent, origin.back(), origin), origin),
                                           parts[0], origin, copies_);
        assign_child(parent, origin.back(), restored, origin);
    }

    Value& root_;
    CopyPlaces& copies_;
};

}  // namespace

}  // namespace lumora::wire::detail::typed_json

namespace lumora::wire {

Value deserialize(const std::string& text) {
    using detail::typed_json::CopyPlaces;
    using detail::typed_json::Equalities;
    using detail::typed_json::read_equalities;
    using detail::typed_json::Restorer;

    // Anything other than an object with a "json" member is refused. Other members of the document
    // are ignored.
    const Value doc = detail::parse_json(text);
    const Value* json = doc.find("json");
    if (!doc.is(Kind::Object) || json == nullptr) throw FormatError("Not a TypedJson document");
    Value root = *json;
    const Value* meta = doc.find("meta");
    // Without meta, the json value is returned as it stands, with no annotations applied.
    if (meta == nullptr || meta->is(Kind::Null)) return root;
    if (!meta->is(Kind::Object)) throw FormatError("Not a TypedJson document");

    // Read the equalities first: building sets and maps needs to know which
    // of their members are copies.
    const Equalities equalities = read_equalities(meta->find("referentialEqualities"));
    CopyPlaces copies(equalities);

    const Value* values = meta->find("values");
    if (values != nullptr && !values->is(Kind::Null)) Restorer(root, copies).apply_tree(*values);
    // Without groups no node is shared, so no node can become a cycle or be cut off, and no
    // cleanup is needed.
    if (equalities.groups.empty()) return root;

    // Up to here the value is a tree. Equalities can make cycles, also in
    // parts they then cut off from the root; empty every node that does not
    // stay reachable (or all of them on failure) so that nothing leaks.
    auto nodes = detail::reachable_containers(root);
    try {
        detail::typed_json::apply_equalities(root, equalities);
    } catch (...) {
        for (auto& n : nodes) detail::clear_container(n);
        throw;
    }
    std::unordered_set<const void*> kept;
    // Containers are compared by identity(), so a container counts as kept if it is still
    // reachable anywhere in the new graph.
    for (const auto& n : detail::reachable_containers(root)) kept.insert(n.identity());
    for (auto& n : nodes) {
        if (kept.count(n.identity()) == 0) detail::clear_container(n);
    }
    return root;
}

}  // namespace lumora::wire
