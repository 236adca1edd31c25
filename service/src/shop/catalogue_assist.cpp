/*
 * Proposes how to split one subcategory's supplier items into groups, and writes nothing.
 * plan_structure checks that the subcategory exists. items_of then loads each item's Chinese
 * label, English title words and attributes, keys_of picks one group key per item, and
 * plan_structure folds items with equal keys into groups. A plan with fewer than two groups comes
 * back as an empty list with a reason.
 */
#include "shop/catalogue_assist.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace lumora::shop {
namespace {

using nlohmann::json;

// Caps the sample titles per group; later items still add to count and externalIds.
constexpr std::size_t kSampleTitles = 3;

struct Item {
    // The product_variants id, reported in the plan's externalIds.
    std::int64_t id = 0;
    std::string title_zh;
    std::vector<std::string> words;  // lower-cased words of the English title
    // Always a JSON object, because items_of replaces unparsable or non-object attrs with an empty
    // one.
    json attrs;
};

// Splits on every character that is neither alphanumeric nor '+' and lower-cases as it goes, so
// "Gmail 2FA+ / Aged" gives gmail, 2fa+, aged.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<Item> items_of(store::Database& db, std::int64_t subcategory_id) {
    // Walks from the subcategory to its category's code, to the social products with that code, to
    // their product_types row named by the subcategory's code, and then to that row's variants.
    store::Statement query = db.prepare(
        "SELECT v.id, v.label_zh, v.label_en, COALESCE(v.attrs, '')"
        " FROM subcategories s JOIN categories c ON c.id = s.category_id"
        " JOIN products p ON p.kind = 'social' AND p.category = c.code"
        " JOIN product_types t ON t.product_id = p.id AND t.subcategory = s.code"
        " JOIN product_variants v ON v.type_id = t.id WHERE s.id = ?1 ORDER BY v.sort_order, v.id");
    query.bind_int(1, subcategory_id);
    std::vector<Item> items;
    while (query.step()) {
        // Parses without throwing; an empty or invalid string gives a discarded value, which is
        // not an object.
        json attrs = json::parse(query.column_text(3), nullptr, false);
        items.push_back({query.column_int(0), query.column_text(1), words_of(query.column_text(2)),
                         attrs.is_object() ? std::move(attrs) : json::object()});
    }
    return items;
}

// The first attribute (in name order) that every item has as text and
// whose values differ.
std::optional<std::string> splitting_attribute(const std::vector<Item>& items) {
    // Candidates come only from the first item's text attributes, so items must be non-empty.
    // plan_structure only calls this with at least two items.
    std::set<std::string> names;
    for (const auto& [name, value] : items.front().attrs.items()) {
        if (value.is_string()) {
            names.insert(name);
        }
    }
    for (const std::string& name : names) {
        std::set<std::string> values;
        const bool everywhere = std::all_of(items.begin(), items.end(), [&](const Item& item) {
            const auto it = item.attrs.find(name);
            if (it == item.attrs.end() || !it->is_string()) {
                return false;
            }
            values.insert(it->get<std::string>());
            return true;
        });
        // An attribute with a single value across all items cannot split them, so the next name is
        // tried.
        if (everywhere && values.size() > 1) {
            return name;
        }
    }
    return std::nullopt;
}

// Turns each run of characters that are not letters or digits into one '-' and never leaves one at
// either end, so "Aged 2FA!" becomes "aged-2fa". A key with no letters or digits becomes "group".
std::string slug(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') {
        out.pop_back();
    }
    return out.empty() ? "group" : out;
}

// Each item's group key.
std::vector<std::string> keys_of(const std::vector<Item>& items) {
    std::vector<std::string> keys;
    if (const std::optional<std::string> name = splitting_attribute(items)) {
        for (const Item& item : items) {
            keys.push_back(item.attrs.at(*name).get<std::string>());
        }
        return keys;
    }
    // Intersects all items' word sets; for example, "gmail new account" and "gmail aged account"
    // share gmail and account.
    std::set<std::string> shared(items.front().words.begin(), items.front().words.end());
    for (const Item& item : items) {
        const std::set<std::string> own(item.words.begin(), item.words.end());
        std::set<std::string> kept;
        std::set_intersection(shared.begin(), shared.end(), own.begin(), own.end(),
                              std::inserter(kept, kept.begin()));
        shared = std::move(kept);
    }
    // Each key is the item's first unshared word, so the example gives new and aged. An item whose
    // words are all shared gets "other".
    for (const Item& item : items) {
        const auto it = std::find_if(item.words.begin(), item.words.end(),
                                     [&](const std::string& w) { return !shared.contains(w); });
        keys.push_back(it == item.words.end() ? std::string("other") : *it);
    }
    return keys;
}

}  // namespace

std::optional<json> plan_structure(store::Database& db, std::int64_t subcategory_id) {
    store::Statement exists = db.prepare("SELECT 1 FROM subcategories WHERE id = ?1");
    exists.bind_int(1, subcategory_id);
    if (!exists.step()) {
        return std::nullopt;
    }
    const std::vector<Item> items = items_of(db, subcategory_id);
    // Returns before keys_of, which needs at least one item.
    if (items.size() < 2) {
        return json{{"groups", json::array()}, {"reason", "该子分类的商品少于两个，无需拆分"}};
    }
    const std::vector<std::string> keys = keys_of(items);
    std::map<std::string, json> groups;  // ordered by key, so the plan is stable
    for (std::size_t i = 0; i < items.size(); ++i) {
        json& group = groups[keys[i]];
        if (group.is_null()) {
            group = {{"code", slug(keys[i])},
                     {"labelZh", keys[i]},
                     {"labelEn", keys[i]},
                     {"externalIds", json::array()},
                     {"count", 0},
                     {"sampleTitles", json::array()}};
        }
        group["externalIds"].push_back(items[i].id);
        group["count"] = group["count"].get<std::int64_t>() + 1;
        if (group["sampleTitles"].size() < kSampleTitles) {
            group["sampleTitles"].push_back(items[i].title_zh);
        }
    }
    // If every item got the same key, for example "other", the plan is refused like the
    // too-few-items case.
    if (groups.size() < 2) {
        return json{{"groups", json::array()},
                    {"reason", "商品标题和属性里找不到可以区分的词，无法分组"}};
    }
    json list = json::array();
    for (auto& [key, group] : groups) {
        list.push_back(std::move(group));
    }
    return json{{"groups", std::move(list)}};
}

}  // namespace lumora::shop
