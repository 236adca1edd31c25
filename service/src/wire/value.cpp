/*
 * Builds and reads Value, a tagged value whose kind_ decides which fields hold the payload:
 * boolean_ for booleans, number_ for numbers and dates, text_ for strings and other text (with
 * RegExp flags or Error names in extra_), typed_ for typed array numbers, and a shared Node for
 * containers. The factory functions check or canonicalise their input before setting the kind, so
 * each accessor can rely on the fields of its own kind. The typed accessors throw std::logic_error
 * through wrong_kind when called on another kind. A container whose node_ is null reads as empty
 * through the shared empty node, and the mutable accessors create a node on first use.
 */
#include "wire/value.hpp"

#include <stdexcept>
#include <string>

#include "wire/graph.hpp"
#include "wire/js_date.hpp"
#include "wire/js_object.hpp"
#include "wire/typed_array.hpp"

namespace lumora::wire {

namespace {

// Every typed accessor reports a kind mismatch through this. It is noreturn, so a caller like
// as_text needs no return after the call.
[[noreturn]] void wrong_kind(const char* accessor) {
    throw std::logic_error(std::string("lumora::wire::Value::") + accessor +
                           " called on a value of another kind");
}

}  // namespace

namespace detail {

// This function-local static is built once. Const readers of a container without a node return
// references into it, so they never allocate and never hand out a dangling reference.
const Node& empty_node() {
    static const Node node;
    return node;
}

}  // namespace detail

using detail::empty_node;

// ---- construction ----------------------------------------------------------

Value::Value() = default;
Value::Value(std::nullptr_t) : kind_(Kind::Null) {}
Value::Value(bool b) : kind_(Kind::Boolean), boolean_(b) {}
Value::Value(double n) : kind_(Kind::Number), number_(n) {}
Value::Value(int n) : kind_(Kind::Number), number_(n) {}
// Integers above 2^53 in magnitude lose precision in the conversion to double (2^53+1 becomes
// 2^53). bigint keeps exact values.
Value::Value(std::int64_t n) : kind_(Kind::Number), number_(static_cast<double>(n)) {}
Value::Value(std::uint64_t n) : kind_(Kind::Number), number_(static_cast<double>(n)) {}
Value::Value(unsigned n) : kind_(Kind::Number), number_(n) {}
// A null pointer becomes the empty string instead of being passed to std::string.
Value::Value(const char* s) : kind_(Kind::String), text_(s != nullptr ? s : "") {}
Value::Value(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
Value::Value(std::string_view s) : kind_(Kind::String), text_(s) {}

Value Value::undefined() { return Value(); }

// Accepts an optional leading '-' followed only by ASCII digits, and canonicalises the text so
// that equal integers compare equal in same_graph.
Value Value::bigint(std::string decimal) {
    const bool negative = !decimal.empty() && decimal[0] == '-';
    const std::size_t first_digit = negative ? 1 : 0;
    // Rejects both "" and a lone "-".
    if (decimal.size() == first_digit) throw std::invalid_argument("big integer without digits");
    for (std::size_t i = first_digit; i < decimal.size(); ++i) {
        if (decimal[i] < '0' || decimal[i] > '9') {
            throw std::invalid_argument("big integer with a non-digit: " + decimal);
        }
    }
    // JavaScript big integers have one spelling: no leading zeros, no -0.
    const std::size_t significant = decimal.find_first_not_of('0', first_digit);
    // "-007": first_digit is 1 and significant is 3, so two zeros are erased, giving "-7". "-000"
    // has no significant digit and becomes "0", which drops the sign because -0 is not kept.
    if (significant == std::string::npos) {
        decimal = "0";
    } else {
        decimal.erase(first_digit, significant - first_digit);
    }
    Value v;
    v.kind_ = Kind::BigInt;
    v.text_ = std::move(decimal);
    return v;
}

Value Value::date(double ms_since_epoch) {
    Value v;
    v.kind_ = Kind::Date;
    // as_number returns the value that detail::time_clip produced, not necessarily the argument.
    v.number_ = detail::time_clip(ms_since_epoch);
    return v;
}

Value Value::regexp(std::string source, std::string flags) {
    // Flags in JavaScript's canonical order (what RegExp.prototype.flags and
    // toString give), each at most once.
    static constexpr std::string_view kOrder = "dgimsuvy";
    std::string canonical;
    // The loop walks kOrder rather than the input, so the result comes out sorted: "yg" gives
    // "gy".
    for (char f : kOrder) {
        const auto count = std::count(flags.begin(), flags.end(), f);
        if (count > 1) throw std::invalid_argument("regular expression flag repeated: " + flags);
        if (count == 1) canonical += f;
    }
    // Characters outside kOrder are never counted, so a size mismatch means an unknown flag. For
    // "gx", canonical is "g" (size 1) against an input size of 2.
    if (canonical.size() != flags.size()) {
        throw std::invalid_argument("unknown regular expression flag: " + flags);
    }
    if (canonical.find('u') != std::string::npos && canonical.find('v') != std::string::npos) {
        throw std::invalid_argument("regular expression flags u and v together");
    }
    Value v;
    v.kind_ = Kind::RegExp;
    v.text_ = source.empty() ? "(?:)" : std::move(source);  // JavaScript's source of //
    v.extra_ = std::move(canonical);
    return v;
}

Value Value::error(std::string name, std::string message) {
    Value v;
    v.kind_ = Kind::Error;
    // The message goes to text_ so that as_text returns it. The name goes to extra_ for
    // error_name.
    v.text_ = std::move(message);
    v.extra_ = std::move(name);
    return v;
}

Value Value::url(std::string href) {
    Value v;
    v.kind_ = Kind::Url;
    v.text_ = std::move(href);
    return v;
}

Value Value::typed_array(std::string constructor_name, std::vector<double> elements) {
    if (!detail::is_typed_array_name(constructor_name)) {
        throw std::invalid_argument("unknown typed array: " + constructor_name);
    }
    // This runs before elements is moved into typed_.
    detail::store_typed_elements(constructor_name, elements);
    Value v;
    v.kind_ = Kind::TypedArray;
    v.text_ = std::move(constructor_name);
    v.typed_ = std::move(elements);
    return v;
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.kind_ = Kind::Array;
    // Each factory call allocates a fresh Node. Sharing arises only when the returned Value is
    // copied into several places.
    v.node_ = std::make_shared<Node>();
    v.node_->items = std::move(items);
    return v;
}

Value Value::object(std::vector<std::pair<std::string, Value>> members) {
    detail::normalise_keys(members);
    Value v;
    v.kind_ = Kind::Object;
    v.node_ = std::make_shared<Node>();
    v.node_->members = std::move(members);
    return v;
}

Value Value::set(std::vector<Value> items) {
    // Sets and maps go through their dedupe helpers before they are stored.
    detail::dedupe_set_items(items);
    Value v;
    v.kind_ = Kind::Set;
    v.node_ = std::make_shared<Node>();
    v.node_->items = std::move(items);
    return v;
}

Value Value::map(std::vector<std::pair<Value, Value>> entries) {
    detail::dedupe_map_entries(entries);
    Value v;
    v.kind_ = Kind::Map;
    v.node_ = std::make_shared<Node>();
    v.node_->entries = std::move(entries);
    return v;
}

// ---- access ----------------------------------------------------------------

Kind Value::kind() const { return kind_; }

bool Value::is_container() const {
    return kind_ == Kind::Array || kind_ == Kind::Object || kind_ == Kind::Set ||
           kind_ == Kind::Map;
}

bool Value::as_bool() const {
    if (kind_ != Kind::Boolean) wrong_kind("as_bool");
    return boolean_;
}

double Value::as_number() const {
    // Dates share number_ with numbers, so as_number serves both kinds.
    if (kind_ != Kind::Number && kind_ != Kind::Date) wrong_kind("as_number");
    return number_;
}

const std::string& Value::as_text() const {
    switch (kind_) {
        case Kind::String:
        case Kind::BigInt:
        case Kind::Url:
        case Kind::RegExp:
        case Kind::Error:
        case Kind::TypedArray:
            return text_;
        default:
            wrong_kind("as_text");
    }
}

const std::string& Value::flags() const {
    if (kind_ != Kind::RegExp) wrong_kind("flags");
    return extra_;
}

const std::string& Value::error_name() const {
    if (kind_ != Kind::Error) wrong_kind("error_name");
    return extra_;
}

const std::vector<double>& Value::typed_elements() const {
    if (kind_ != Kind::TypedArray) wrong_kind("typed_elements");
    return typed_;
}

const std::vector<Value>& Value::items() const {
    if (kind_ != Kind::Array && kind_ != Kind::Set) wrong_kind("items");
    // Const access never allocates: a missing node reads as the shared empty node.
    return node_ ? node_->items : empty_node().items;
}

std::vector<Value>& Value::items() {
    if (kind_ != Kind::Array && kind_ != Kind::Set) wrong_kind("items");
    // Non-const access creates the node on first use, so the caller can append to it.
    if (!node_) node_ = std::make_shared<Node>();
    return node_->items;
}

const std::vector<std::pair<std::string, Value>>& Value::members() const {
    if (kind_ != Kind::Object) wrong_kind("members");
    return node_ ? node_->members : empty_node().members;
}

std::vector<std::pair<std::string, Value>>& Value::members() {
    if (kind_ != Kind::Object) wrong_kind("members");
    if (!node_) node_ = std::make_shared<Node>();
    return node_->members;
}

const Value* Value::find(std::string_view key) const {
    // For a non-object, or an object without a node, this returns nullptr instead of throwing.
    if (kind_ != Kind::Object || !node_) return nullptr;
    const auto& m = node_->members;
    // The last of duplicate keys is the one JavaScript would see.
    for (auto it = m.rbegin(); it != m.rend(); ++it) {
        if (it->first == key) return &it->second;
    }
    return nullptr;
}

// Throws through members() for non-objects. It replaces the first occurrence in place, which keeps
// its insertion position, then erases every later duplicate. With members a, b, a, set_member("a",
// x) leaves a=x, b.
Value& Value::set_member(std::string key, Value v) {
    auto& m = members();
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i].first != key) continue;
        m[i].second = std::move(v);
        // The loop walks from the end down to i+1, so each erase shifts no index still to be
        // visited, and m[i] stays put.
        for (std::size_t j = m.size(); j-- > i + 1;) {
            if (m[j].first == key) m.erase(m.begin() + static_cast<std::ptrdiff_t>(j));
        }
        return m[i].second;
    }
    // A new key is appended, which keeps insertion order.
    m.emplace_back(std::move(key), std::move(v));
    return m.back().second;
}

const std::vector<std::pair<Value, Value>>& Value::entries() const {
    if (kind_ != Kind::Map) wrong_kind("entries");
    return node_ ? node_->entries : empty_node().entries;
}

std::vector<std::pair<Value, Value>>& Value::entries() {
    if (kind_ != Kind::Map) wrong_kind("entries");
    if (!node_) node_ = std::make_shared<Node>();
    return node_->entries;
}

// A container without a node also gives nullptr, because node_.get() is null.
const void* Value::identity() const { return is_container() ? node_.get() : nullptr; }

}  // namespace lumora::wire
