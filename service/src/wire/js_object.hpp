// How JavaScript orders and identifies things, which the wire format inherits:
// object keys enumerate array indices first (ascending), then the other keys
// in insertion order; assigning an existing key keeps its place; sets and map
// keys compare with SameValueZero.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wire/value.hpp"

namespace lumora::wire::detail {

// A canonical array index: "0".."4294967294" without leading zeros.
bool parse_array_index(std::string_view key, std::uint32_t& index);

// The order in which JavaScript enumerates an object built by assigning the
// given (key, value) pairs in sequence: one slot per distinct key, holding
// the index of the key's last pair (a later assignment replaces the value but
// keeps the first place), array indices first.
inline bool same_key(const std::string& a, const std::string& b) {
    // Length and first byte settle almost every pair of distinct keys.
    return a.size() == b.size() && (a.empty() || a[0] == b[0]) && a == b;
}

template <class T>
std::vector<std::size_t> js_key_order(const std::vector<std::pair<std::string, T>>& pairs) {
    const std::size_t n = pairs.size();
    std::vector<std::size_t> slots;
    slots.reserve(n);
    if (n <= 16) {
        for (std::size_t i = 0; i < n; ++i) {
            bool replaced = false;
            for (auto& s : slots) {
                if (same_key(pairs[s].first, pairs[i].first)) {
                    s = i;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) slots.push_back(i);
        }
    } else {
        std::unordered_map<std::string_view, std::size_t> where;
        where.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto [it, inserted] = where.try_emplace(pairs[i].first, slots.size());
            if (inserted) {
                slots.push_back(i);
            } else {
                slots[it->second] = i;
            }
        }
    }
    std::vector<std::pair<std::uint32_t, std::size_t>> indexed;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const std::string& key = pairs[slots[s]].first;
        std::uint32_t index = 0;
        if (!key.empty() && key[0] >= '0' && key[0] <= '9' && parse_array_index(key, index)) {
            indexed.emplace_back(index, s);
        }
    }
    if (indexed.empty()) return slots;
    std::sort(indexed.begin(), indexed.end());
    std::vector<std::size_t> order;
    order.reserve(slots.size());
    std::vector<bool> is_index(slots.size(), false);
    for (const auto& [index, s] : indexed) {
        order.push_back(slots[s]);
        is_index[s] = true;
    }
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (!is_index[s]) order.push_back(slots[s]);
    }
    return order;
}

// Rewrites pairs into JavaScript's enumeration order, dropping replaced
// duplicates.
template <class T>
void normalise_keys(std::vector<std::pair<std::string, T>>& pairs) {
    if (pairs.size() < 2) return;
    const auto order = js_key_order(pairs);
    bool identity = order.size() == pairs.size();
    for (std::size_t i = 0; identity && i < order.size(); ++i) identity = order[i] == i;
    if (identity) return;
    std::vector<std::pair<std::string, T>> out;
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(std::move(pairs[i]));
    pairs = std::move(out);
}

// SameValueZero. Dates, regular expressions, errors, URLs and typed arrays
// are objects in JavaScript and held by value here, so two of them are never
// the same value.
bool same_value_zero(const Value& a, const Value& b);

// A hashable stand-in for SameValueZero, nullopt for values that equal
// nothing else.
std::optional<std::string> same_value_zero_key(const Value& v);

// new Set(items) / new Map(entries): -0 becomes +0 and later duplicates
// collapse into the first place (a map keeps the last value).
void dedupe_set_items(std::vector<Value>& items);
void dedupe_map_entries(std::vector<std::pair<Value, Value>>& entries);

}  // namespace lumora::wire::detail
