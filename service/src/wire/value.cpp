#include "wire/value.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "wire/graph.hpp"
#include "wire/js_date.hpp"
#include "wire/js_number.hpp"
#include "wire/js_object.hpp"
#include "wire/json_text.hpp"
#include "wire/typed_array.hpp"

namespace lumora::wire {

namespace {

[[noreturn]] void wrong_kind(const char* accessor) {
    throw std::logic_error(std::string("lumora::wire::Value::") + accessor +
                           " called on a value of another kind");
}

const Node& empty_node() {
    static const Node node;
    return node;
}

bool same_number(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// ToIntN / ToUintN of ECMAScript: truncate, then wrap modulo 2^bits.
double wrap_integer(double x, int bits, bool is_signed) {
    if (!std::isfinite(x)) return 0;
    const double modulus = std::ldexp(1.0, bits);
    double v = std::fmod(std::trunc(x), modulus);
    if (v < 0) v += modulus;
    if (is_signed && v >= modulus / 2) v -= modulus;
    return v + 0.0;
}

double clamp_uint8(double x) {
    if (std::isnan(x) || x <= 0) return 0;
    if (x >= 255) return 255;
    const double f = std::floor(x);
    const double half = f + 0.5;
    if (x < half) return f;
    if (x > half) return f + 1;
    return std::fmod(f, 2) == 0 ? f : f + 1;  // ties to even
}

double round_to_float(double x) {
    // Beyond the largest float plus half a unit, round-to-nearest gives
    // infinity; casting such a double to float is not defined in C++.
    constexpr double kOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    if (std::isnan(x)) return x;
    if (x >= kOverflow) return std::numeric_limits<double>::infinity();
    if (x <= -kOverflow) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(static_cast<float>(x));
}

}  // namespace

// ---- construction ----------------------------------------------------------

Value::Value() = default;
Value::Value(std::nullptr_t) : kind_(Kind::Null) {}
Value::Value(bool b) : kind_(Kind::Boolean), boolean_(b) {}
Value::Value(double n) : kind_(Kind::Number), number_(n) {}
Value::Value(int n) : kind_(Kind::Number), number_(n) {}
Value::Value(std::int64_t n) : kind_(Kind::Number), number_(static_cast<double>(n)) {}
Value::Value(std::uint64_t n) : kind_(Kind::Number), number_(static_cast<double>(n)) {}
Value::Value(unsigned n) : kind_(Kind::Number), number_(n) {}
Value::Value(const char* s) : kind_(Kind::String), text_(s != nullptr ? s : "") {}
Value::Value(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
Value::Value(std::string_view s) : kind_(Kind::String), text_(s) {}

Value Value::undefined() { return Value(); }

Value Value::bigint(std::string decimal) {
    const bool negative = !decimal.empty() && decimal[0] == '-';
    const std::size_t first_digit = negative ? 1 : 0;
    if (decimal.size() == first_digit) throw std::invalid_argument("big integer without digits");
    for (std::size_t i = first_digit; i < decimal.size(); ++i) {
        if (decimal[i] < '0' || decimal[i] > '9') {
            throw std::invalid_argument("big integer with a non-digit: " + decimal);
        }
    }
    // JavaScript big integers have one spelling: no leading zeros, no -0.
    const std::size_t significant = decimal.find_first_not_of('0', first_digit);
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
    v.number_ = detail::time_clip(ms_since_epoch);
    return v;
}

Value Value::regexp(std::string source, std::string flags) {
    // Flags in JavaScript's canonical order (what RegExp.prototype.flags and
    // toString give), each at most once.
    static constexpr std::string_view kOrder = "dgimsuvy";
    std::string canonical;
    for (char f : kOrder) {
        const auto count = std::count(flags.begin(), flags.end(), f);
        if (count > 1) throw std::invalid_argument("regular expression flag repeated: " + flags);
        if (count == 1) canonical += f;
    }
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
    return node_ ? node_->items : empty_node().items;
}

std::vector<Value>& Value::items() {
    if (kind_ != Kind::Array && kind_ != Kind::Set) wrong_kind("items");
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
    if (kind_ != Kind::Object || !node_) return nullptr;
    const auto& m = node_->members;
    // The last of duplicate keys is the one JavaScript would see.
    for (auto it = m.rbegin(); it != m.rend(); ++it) {
        if (it->first == key) return &it->second;
    }
    return nullptr;
}

Value& Value::set_member(std::string key, Value v) {
    auto& m = members();
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i].first != key) continue;
        m[i].second = std::move(v);
        for (std::size_t j = m.size(); j-- > i + 1;) {
            if (m[j].first == key) m.erase(m.begin() + static_cast<std::ptrdiff_t>(j));
        }
        return m[i].second;
    }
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

const void* Value::identity() const { return is_container() ? node_.get() : nullptr; }

// ---- graphs ----------------------------------------------------------------

Node::~Node() {
    // Tear down long chains without recursing once per level: children this
    // node alone owns are detached and destroyed from a local list.
    std::vector<std::shared_ptr<Node>> pending;
    auto take = [&pending](Value& v) {
        if (v.node_ && v.node_.use_count() == 1) pending.push_back(std::move(v.node_));
    };
    auto take_all = [&take](Node& n) {
        for (auto& v : n.items) take(v);
        for (auto& m : n.members) take(m.second);
        for (auto& e : n.entries) {
            take(e.first);
            take(e.second);
        }
    };
    take_all(*this);
    while (!pending.empty()) {
        std::shared_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        take_all(*n);
    }
}

bool same_graph(const Value& a, const Value& b) {
    std::unordered_map<const Node*, const Node*> a_to_b;
    std::unordered_map<const Node*, const Node*> b_to_a;
    std::vector<std::pair<const Value*, const Value*>> work{{&a, &b}};
    while (!work.empty()) {
        const auto [x, y] = work.back();
        work.pop_back();
        if (x->kind_ != y->kind_) return false;
        switch (x->kind_) {
            case Kind::Undefined:
            case Kind::Null:
                continue;
            case Kind::Boolean:
                if (x->boolean_ != y->boolean_) return false;
                continue;
            case Kind::Number:
            case Kind::Date:
                if (!same_number(x->number_, y->number_)) return false;
                continue;
            case Kind::BigInt:
            case Kind::String:
            case Kind::Url:
                if (x->text_ != y->text_) return false;
                continue;
            case Kind::RegExp:
            case Kind::Error:
                if (x->text_ != y->text_ || x->extra_ != y->extra_) return false;
                continue;
            case Kind::TypedArray:
                if (x->text_ != y->text_ || x->typed_.size() != y->typed_.size()) return false;
                for (std::size_t i = 0; i < x->typed_.size(); ++i) {
                    if (!same_number(x->typed_[i], y->typed_[i])) return false;
                }
                continue;
            case Kind::Array:
            case Kind::Object:
            case Kind::Set:
            case Kind::Map:
                break;
        }
        const Node* nx = x->node_ ? x->node_.get() : &empty_node();
        const Node* ny = y->node_ ? y->node_.get() : &empty_node();
        const auto fx = a_to_b.find(nx);
        const auto fy = b_to_a.find(ny);
        if (fx != a_to_b.end() || fy != b_to_a.end()) {
            // Met before: the two positions must share nodes the same way.
            if (fx == a_to_b.end() || fy == b_to_a.end() || fx->second != ny || fy->second != nx) {
                return false;
            }
            continue;
        }
        a_to_b.emplace(nx, ny);
        b_to_a.emplace(ny, nx);
        switch (x->kind_) {
            case Kind::Array:
            case Kind::Set:
                if (nx->items.size() != ny->items.size()) return false;
                for (std::size_t i = 0; i < nx->items.size(); ++i) {
                    work.emplace_back(&nx->items[i], &ny->items[i]);
                }
                break;
            case Kind::Object: {
                const auto ox = detail::js_key_order(nx->members);
                const auto oy = detail::js_key_order(ny->members);
                if (ox.size() != oy.size()) return false;
                for (std::size_t i = 0; i < ox.size(); ++i) {
                    const auto& mx = nx->members[ox[i]];
                    const auto& my = ny->members[oy[i]];
                    if (mx.first != my.first) return false;
                    work.emplace_back(&mx.second, &my.second);
                }
                break;
            }
            case Kind::Map:
                if (nx->entries.size() != ny->entries.size()) return false;
                for (std::size_t i = 0; i < nx->entries.size(); ++i) {
                    work.emplace_back(&nx->entries[i].first, &ny->entries[i].first);
                    work.emplace_back(&nx->entries[i].second, &ny->entries[i].second);
                }
                break;
            default:
                break;
        }
    }
    return true;
}

void release_graph(Value& v) {
    // Hold a handle to every reachable node first, so that emptying them
    // frees nothing until the end and never recurses.
    auto handles = detail::reachable_containers(v);
    for (auto& h : handles) detail::clear_container(h);
}

namespace detail {

std::vector<Value> reachable_containers(const Value& v) {
    std::vector<Value> handles;
    if (!v.is_container()) return handles;
    handles.push_back(v);
    std::unordered_set<const void*> seen{v.identity()};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        auto visit = [&](const Value& child) {
            if (child.is_container() && seen.insert(child.identity()).second) {
                handles.push_back(child);
            }
        };
        // Copy the handle: push_back may move the vector's storage.
        const Value h = handles[i];
        switch (h.kind()) {
            case Kind::Array:
            case Kind::Set:
                for (const auto& item : h.items()) visit(item);
                break;
            case Kind::Object:
                for (const auto& m : h.members()) visit(m.second);
                break;
            case Kind::Map:
                for (const auto& e : h.entries()) {
                    visit(e.first);
                    visit(e.second);
                }
                break;
            default:
                break;
        }
    }
    return handles;
}

void clear_container(Value& h) {
    switch (h.kind()) {
        case Kind::Array:
        case Kind::Set:
            h.items().clear();
            break;
        case Kind::Object:
            h.members().clear();
            break;
        case Kind::Map:
            h.entries().clear();
            break;
        default:
            break;
    }
}

}  // namespace detail

// ---- plain JSON --------------------------------------------------------------

namespace {

constexpr std::size_t kPlainBudget = std::size_t{1} << 22;  // values written by to_json

Value from_json_at(const nlohmann::json& j, int depth) {
    if (depth > detail::kMaxNesting) throw std::invalid_argument("JSON nested too deeply");
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Value(nullptr);
        case nlohmann::json::value_t::boolean:
            return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Value(static_cast<double>(j.get<std::int64_t>()));
        case nlohmann::json::value_t::number_unsigned:
            return Value(static_cast<double>(j.get<std::uint64_t>()));
        case nlohmann::json::value_t::number_float:
            return Value(j.get<double>());
        case nlohmann::json::value_t::string:
            return Value(j.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: {
            std::vector<Value> items;
            items.reserve(j.size());
            for (const auto& e : j) items.push_back(from_json_at(e, depth + 1));
            return Value::array(std::move(items));
        }
        case nlohmann::json::value_t::object: {
            std::vector<std::pair<std::string, Value>> members;
            members.reserve(j.size());
            for (const auto& [k, e] : j.items())
                members.emplace_back(k, from_json_at(e, depth + 1));
            return Value::object(std::move(members));
        }
        case nlohmann::json::value_t::binary: {
            const auto& bytes = j.get_binary();
            return Value::typed_array("Uint8Array",
                                      std::vector<double>(bytes.begin(), bytes.end()));
        }
        case nlohmann::json::value_t::discarded:
            break;
    }
    return Value();
}

nlohmann::json plain_number(double x) {
    if (!std::isfinite(x)) return nullptr;
    if (x == std::trunc(x) && std::fabs(x) < 9007199254740992.0) {
        return static_cast<std::int64_t>(x);  // also turns -0 into 0, as JSON.stringify does
    }
    return x;
}

class PlainWriter {
public:
    nlohmann::json write(const Value& v, int depth) {
        if (depth > detail::kMaxNesting) throw std::invalid_argument("value nested too deeply");
        if (++count_ > kPlainBudget) throw std::invalid_argument("value too large for to_json");
        switch (v.kind()) {
            case Kind::Undefined:
            case Kind::Null:
                return nullptr;
            case Kind::Boolean:
                return v.as_bool();
            case Kind::Number:
                return plain_number(v.as_number());
            case Kind::BigInt:
            case Kind::String:
            case Kind::Url:
                return v.as_text();
            case Kind::Date:
                if (!detail::is_valid_time(v.as_number())) return nullptr;
                return detail::iso_date_text(v.as_number());
            case Kind::RegExp:
                return "/" + v.as_text() + "/" + v.flags();
            case Kind::Error:
                return nlohmann::json{{"name", v.error_name()}, {"message", v.as_text()}};
            case Kind::TypedArray: {
                auto a = nlohmann::json::array();
                for (double x : v.typed_elements()) a.push_back(plain_number(x));
                return a;
            }
            default:
                break;
        }
        if (!active_.insert(v.identity()).second) {
            throw std::invalid_argument("value contains a cycle");
        }
        nlohmann::json out;
        switch (v.kind()) {
            case Kind::Array:
            case Kind::Set:
                out = nlohmann::json::array();
                for (const auto& item : v.items()) out.push_back(write(item, depth + 1));
                break;
            case Kind::Object: {
                out = nlohmann::json::object();
                const auto& m = v.members();
                for (std::size_t i : detail::js_key_order(m)) {
                    if (m[i].second.is(Kind::Undefined)) continue;
                    out[m[i].first] = write(m[i].second, depth + 1);
                }
                break;
            }
            case Kind::Map:
                out = nlohmann::json::array();
                for (const auto& [k, e] : v.entries()) {
                    out.push_back(
                        nlohmann::json::array({write(k, depth + 1), write(e, depth + 1)}));
                }
                break;
            default:
                break;
        }
        active_.erase(v.identity());
        return out;
    }

private:
    std::unordered_set<const void*> active_;
    std::size_t count_ = 0;
};

}  // namespace

Value from_json(const nlohmann::json& j) { return from_json_at(j, 0); }

nlohmann::json to_json(const Value& v) { return PlainWriter().write(v, 0); }

// ---- JavaScript semantics -----------------------------------------------------

namespace detail {

bool same_value_zero(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::Undefined:
        case Kind::Null:
            return true;
        case Kind::Boolean:
            return a.as_bool() == b.as_bool();
        case Kind::Number: {
            const double x = a.as_number();
            const double y = b.as_number();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Kind::BigInt:
        case Kind::String:
            return a.as_text() == b.as_text();
        case Kind::Array:
        case Kind::Object:
        case Kind::Set:
        case Kind::Map:
            return a.identity() == b.identity();
        default:
            return false;
    }
}

std::optional<std::string> same_value_zero_key(const Value& v) {
    switch (v.kind()) {
        case Kind::Undefined:
            return std::string("u");
        case Kind::Null:
            return std::string("n");
        case Kind::Boolean:
            return std::string(v.as_bool() ? "t" : "f");
        case Kind::Number: {
            const double x = v.as_number();
            if (std::isnan(x)) return std::string("N");
            std::string key = "#";
            append_js_number(key, x);  // shortest round-trip text: one per double, -0 as 0
            return key;
        }
        case Kind::BigInt:
            return "b" + v.as_text();
        case Kind::String:
            return "s" + v.as_text();
        case Kind::Array:
        case Kind::Object:
        case Kind::Set:
        case Kind::Map: {
            std::string key = "@";
            key.append(std::to_string(reinterpret_cast<std::uintptr_t>(v.identity())));
            return key;
        }
        default:
            return std::nullopt;
    }
}

namespace {

// Set.prototype.add and Map.prototype.set store -0 as +0.
void positive_zero(Value& v) {
    if (v.is(Kind::Number) && v.as_number() == 0 && std::signbit(v.as_number())) v = Value(0.0);
}

}  // namespace

void dedupe_set_items(std::vector<Value>& items) {
    for (auto& item : items) positive_zero(item);
    if (items.size() < 2) return;
    std::unordered_set<std::string> seen;
    std::vector<bool> keep(items.size(), true);
    bool any_dropped = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto key = same_value_zero_key(items[i]);
        if (key && !seen.insert(std::move(*key)).second) {
            keep[i] = false;
            any_dropped = true;
        }
    }
    if (!any_dropped) return;
    std::vector<Value> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (keep[i]) out.push_back(std::move(items[i]));
    }
    items = std::move(out);
}

void dedupe_map_entries(std::vector<std::pair<Value, Value>>& entries) {
    for (auto& entry : entries) positive_zero(entry.first);
    if (entries.size() < 2) return;
    // Index of the entry whose place a repeated key keeps, or npos to keep it.
    constexpr std::size_t kKeep = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::size_t> first;
    std::vector<std::size_t> merge_into(entries.size(), kKeep);
    bool any_merged = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto key = same_value_zero_key(entries[i].first);
        if (!key) continue;
        auto [it, inserted] = first.try_emplace(std::move(*key), i);
        if (!inserted) {
            merge_into[i] = it->second;
            any_merged = true;
        }
    }
    if (!any_merged) return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (merge_into[i] != kKeep) entries[merge_into[i]].second = std::move(entries[i].second);
    }
    std::vector<std::pair<Value, Value>> out;
    out.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (merge_into[i] == kKeep) out.push_back(std::move(entries[i]));
    }
    entries = std::move(out);
}

bool is_typed_array_name(std::string_view name) {
    return name == "Int8Array" || name == "Uint8Array" || name == "Int16Array" ||
           name == "Uint16Array" || name == "Int32Array" || name == "Uint32Array" ||
           name == "Float32Array" || name == "Float64Array" || name == "Uint8ClampedArray";
}

void store_typed_elements(std::string_view name, std::vector<double>& elements) {
    double (*convert)(double) = nullptr;
    if (name == "Int8Array") {
        convert = [](double x) { return wrap_integer(x, 8, true); };
    } else if (name == "Uint8Array") {
        convert = [](double x) { return wrap_integer(x, 8, false); };
    } else if (name == "Int16Array") {
        convert = [](double x) { return wrap_integer(x, 16, true); };
    } else if (name == "Uint16Array") {
        convert = [](double x) { return wrap_integer(x, 16, false); };
    } else if (name == "Int32Array") {
        convert = [](double x) { return wrap_integer(x, 32, true); };
    } else if (name == "Uint32Array") {
        convert = [](double x) { return wrap_integer(x, 32, false); };
    } else if (name == "Float32Array") {
        convert = round_to_float;
    } else if (name == "Uint8ClampedArray") {
        convert = clamp_uint8;
    } else {
        return;  // Float64Array stores doubles as they are
    }
    for (double& x : elements) x = convert(x);
}

}  // namespace detail

}  // namespace lumora::wire
