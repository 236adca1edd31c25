// Writing TypedJson: the value as "json", then the annotations and shared
// objects gathered on the way as "meta".
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wire/js_date.hpp"
#include "wire/js_number.hpp"
#include "wire/js_object.hpp"
#include "wire/json_text.hpp"
#include "wire/typed_json.hpp"
#include "wire/typed_json_internal.hpp"

namespace lumora::wire::detail::typed_json {

// Shared by the tree writer and the value walk, so both report depth limits with the same message.
void too_deep() {
    throw FormatError("Value nested deeper than " + std::to_string(kMaxNesting) + " levels");
}

void too_large(std::size_t max_bytes) {
    throw FormatError("Value too large to serialise (over " + std::to_string(max_bytes) +
                      " bytes of text)");
}

namespace {

// Larger texts are refused rather than built: a graph that shares nodes can
// expand far beyond its own size when every occurrence is written out.
constexpr std::size_t kDefaultMaxText = std::size_t{256} << 20;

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

// The leaves are built once, on the first call, and every annotation of the same kind then points
// at the same node.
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
        // A typed child is an annotation of its own. An untyped child only carries its
        // descendants' annotations, so they are re-keyed under this container. For example, key
        // "a.b" with inner {"c": ["Date"]} gives "a\.b.c": ["Date"].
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
        // The value is written straight into out_ while the walk gathers the tree, so "meta" can
        // only follow the value.
        out_ = "{\"json\":";
        // The document object is level 1, so the value starts at level 2.
        const TreePtr tree = walk(root, nullptr, nullptr, 0, 2);
        const std::string equalities = equality_text(identities_);
        // "meta" is written only when there is something to put in it. A value with no annotations
        // and no shared nodes comes out as {"json":...} alone.
        if (tree || !equalities.empty()) {
            out_ += ",\"meta\":{";
            if (tree) {
                out_ += "\"values\":";
                // The meta object opens level 2, so the tree's brackets start at level 3.
                append_tree(out_, *tree, 3, max_bytes_);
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
    void check_size() const {
        if (out_.size() > max_bytes_) too_large(max_bytes_);
    }

    const PathNode* make_path(const PathNode* parent, const std::string* name, std::size_t index) {
        // The root gets length 0. paths_ is a deque, so pointers to earlier nodes stay valid as
        // more are pushed.
        paths_.push_back({parent, name, index, parent != nullptr ? parent->length + 1 : 0});
        return &paths_.back();
    }

    Identity* new_identity() {
        // identities_ is a deque for the same reason, since nodes_, bigints_ and nan_ keep
        // pointers into it.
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
                // Finite numbers, infinities and -0 return nullptr and so are never shared. Every
                // NaN shares the single nan_ identity.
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
        // Replaying counts against the same limit. A node shared many times can grow the text by
        // its full size at each meeting.
        if (out_.size() + size > max_bytes_) too_large(max_bytes_);
        // append reads from out_ itself. Without the reserve, a reallocation inside append would
        // free the bytes being copied.
        out_.reserve(out_.size() + size);  // no reallocation while copying from itself
        out_.append(out_.data() + begin, size);
    }

    void append_quoted_number_name(double x) {
        // Callers pass only NaN, ±Infinity or -0, so the last branch stands for -0.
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
        // Only values with an identity get a path node. Each meeting is recorded, including
        // repeats, so that equality_text can list every path.
        if (id != nullptr) {
            here = make_path(parent, name, index);
            if (id->first == nullptr) {
                id->first = here;
            } else {
                id->more.push_back(here);
            }
            // A value already written in full is copied from its earlier text, and its tree is
            // reused rather than walked again.
            if (id->done) {
                replay(id->begin, id->size);
                return id->tree;
            }
        }
        // begin marks where this value's text starts, so a later meeting can replay it.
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
                // NaN, ±Infinity and -0 have no JSON form. They are written as quoted names and
                // marked "number" so the reader can convert them back.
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
                // The text is "/" + source + "/" + flags. restore_regexp later splits it at the
                // last slash, so a slash inside the source does not disturb the flags.
                std::string text = "/";
                text += v.as_text();
                text += '/';
                text += v.flags();
                append_json_string(out_, text);
                tree = leaves().regexp;
                break;
            }
            case Kind::Error:
                // An error is written as an object, so it opens a nesting level just as a
                // container does.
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
                // The identity stays active and not done, because this return skips the
                // bookkeeping below. The position is still recorded, so the equality map lists it.
                // No tree is returned, so the position carries no annotation.
                if (id->active) {
                    // One of its own ancestors: the equality map restores it.
                    out_ += "null";
                    return nullptr;
                }
                tree = walk_container(v, *id, here, level);
                break;
        }
        if (id != nullptr) {
            // Once done, every later meeting replays this text. Containers reach this point only
            // after their whole walk.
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
        // A set member or map key of -0 is written as 0, with no number annotation. kZero is
        // static because a reference to it is returned.
        if (v.is(Kind::Number) && v.as_number() == 0 && std::signbit(v.as_number())) return kZero;
        return v;
    }

    TreePtr walk_container(const Value& v, Identity& id, const PathNode* here, int level) {
        if (level > kMaxNesting) too_deep();
        // active is true only while the container's own children are walked, so only a true
        // ancestor is taken as a cycle.
        id.active = true;
        Inner inner;
        const char* type = nullptr;
        switch (v.kind()) {
            case Kind::Set:
                type = "set";
                // A set is written exactly like an array, with the "set" type added to its tree.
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
                // Each entry opens its own [key, value] array one level below the map, so the
                // check is made once, and only when there is an entry.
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
                    // The entry's tree is untyped, so Inner::add lifts its parts. For example, a
                    // Date value in entry 2 is keyed "2.1": ["Date"].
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
                // Members are taken in JavaScript enumeration order, not stored order. A forbidden
                // key anywhere aborts the whole write.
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
                    // The path node keeps a pointer to this key string. The value must therefore
                    // stay unchanged until run has built the equality text.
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
        // An untyped container with no annotated descendants returns no tree, so its parent adds
        // nothing for it.
        if (type == nullptr && entries.empty()) return nullptr;
        auto t = std::make_shared<Tree>();
        t->type = type;
        t->inner = std::move(entries);
        return t;
    }

    std::size_t max_bytes_;
    std::string out_;
    std::deque<PathNode> paths_;
    std::deque<Identity> identities_;
    // Arrays, objects, sets and maps are keyed by identity(). Big integers are keyed by their
    // text, so equal big integers count as one shared value.
    std::unordered_map<const void*, Identity*> nodes_;
    std::unordered_map<std::string, Identity*> bigints_;
    Identity* nan_ = nullptr;
};

}  // namespace

}  // namespace lumora::wire::detail::typed_json

namespace lumora::wire {

std::string serialize(const Value& value) {
    // Uses the default limit of 256 MiB of output text.
    return detail::typed_json::Writer(detail::typed_json::kDefaultMaxText).run(value);
}

std::string serialize(const Value& value, std::size_t max_text_bytes) {
    // The limit applies to the whole document text, meta included, and is checked as the text
    // grows.
    return detail::typed_json::Writer(max_text_bytes).run(value);
}

}  // namespace lumora::wire
