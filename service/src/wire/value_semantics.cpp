// What JavaScript's Set, Map and typed arrays do to the values put into them.
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "wire/js_number.hpp"
#include "wire/typed_array.hpp"
#include "wire/value.hpp"

namespace lumora::wire {

namespace {

// ToIntN / ToUintN of ECMAScript: truncate, then wrap modulo 2^bits.
double wrap_integer(double x, int bits, bool is_signed) {
    // NaN and ±infinity wrap to 0. Int8 of 200 gives fmod 200, which is at least 128, so the
    // result is -56. Uint8 of -1 gives fmod -1, which becomes 255. Adding 0.0 turns the -0 from
    // something like trunc(-0.5) into +0.
    if (!std::isfinite(x)) return 0;
    const double modulus = std::ldexp(1.0, bits);
    double v = std::fmod(std::trunc(x), modulus);
    if (v < 0) v += modulus;
    if (is_signed && v >= modulus / 2) v -= modulus;
    return v + 0.0;
}

double clamp_uint8(double x) {
    // NaN and every value at or below 0 clamp to 0. Values of 255 or more clamp to 255.
    if (std::isnan(x) || x <= 0) return 0;
    if (x >= 255) return 255;
    const double f = std::floor(x);
    const double half = f + 0.5;
    if (x < half) return f;
    if (x > half) return f + 1;
    // With exact halves, 2.5 goes to 2 and 3.5 goes to 4, while 1.3 goes to 1 and 1.7 goes to 2.
    return std::fmod(f, 2) == 0 ? f : f + 1;  // ties to even
}

double round_to_float(double x) {
    // Beyond the largest float plus half a unit, round-to-nearest gives
    // infinity; casting such a double to float is not defined in C++.
    constexpr double kOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    // NaN passes through unchanged. Every other finite value below the bound is rounded by the
    // float cast.
    if (std::isnan(x)) return x;
    if (x >= kOverflow) return std::numeric_limits<double>::infinity();
    if (x <= -kOverflow) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(static_cast<float>(x));
}

}  // namespace

// ---- JavaScript semantics -----------------------------------------------------

namespace detail {

// Values of different kinds are never equal. NaN equals NaN, and +0 equals -0 through `==`.
// Containers match only when they are the same object. Any kind not listed, such as Date or
// RegExp, compares unequal.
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

// Produces a string that is equal for two values exactly when `same_value_zero` holds, for the
// kinds it handles. The leading letter keeps kinds apart, so the string "1" gives "s1" and the
// number 1 gives "#1". Kinds without a key give nullopt, and the dedupe functions below never
// merge those.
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
            // Every NaN gets the same key, matching SameValueZero.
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
            // Containers are keyed by address. The key is only meaningful while those objects are
            // alive.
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
    // Only a number that is zero with its sign bit set is replaced. +0 and all other values are
    // left untouched.
    if (v.is(Kind::Number) && v.as_number() == 0 && std::signbit(v.as_number())) v = Value(0.0);
}

}  // namespace

void dedupe_set_items(std::vector<Value>& items) {
    // Zeros are normalised even when the list is too short to hold duplicates.
    for (auto& item : items) positive_zero(item);
    if (items.size() < 2) return;
    std::unordered_set<std::string> seen;
    std::vector<bool> keep(items.size(), true);
    bool any_dropped = false;
    // The first occurrence of a key wins, and order is kept. For example, [1, "1", 1, NaN, NaN]
    // becomes [1, "1", NaN].
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto key = same_value_zero_key(items[i]);
        if (key && !seen.insert(std::move(*key)).second) {
            keep[i] = false;
            any_dropped = true;
        }
    }
    // When nothing repeats, the vector is left exactly as it was, without being rebuilt.
    if (!any_dropped) return;
    std::vector<Value> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (keep[i]) out.push_back(std::move(items[i]));
    }
    items = std::move(out);
}

// A repeated key keeps the position of its first entry but takes the value of its last, as
// repeated Map.set calls would. For example, [(a,1),(b,2),(a,3)] becomes [(a,3),(b,2)].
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
        // Walking in ascending order lets each later duplicate overwrite the earlier ones, so the
        // last value is the one left in the first slot.
        if (merge_into[i] != kKeep) entries[merge_into[i]].second = std::move(entries[i].second);
    }
    std::vector<std::pair<Value, Value>> out;
    out.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (merge_into[i] == kKeep) out.push_back(std::move(entries[i]));
    }
    entries = std::move(out);
}

// Accepts exactly these nine names. BigInt64Array and BigUint64Array are not among them.
bool is_typed_array_name(std::string_view name) {
    return name == "Int8Array" || name == "Uint8Array" || name == "Int16Array" ||
           name == "Uint16Array" || name == "Int32Array" || name == "Uint32Array" ||
           name == "Float32Array" || name == "Float64Array" || name == "Uint8ClampedArray";
}

void store_typed_elements(std::string_view name, std::vector<double>& elements) {
    // The lambdas capture nothing, so each one converts to a plain function pointer.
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
        // Any name not matched above also returns here with its elements unchanged.
        return;  // Float64Array stores doubles as they are
    }
    // For example, 256 stored into a Uint8Array becomes 0, while in a Uint8ClampedArray it becomes
    // 255.
    for (double& x : elements) x = convert(x);
}

}  // namespace detail

}  // namespace lumora::wire
