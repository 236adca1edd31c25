/*
 * Proposes and applies merges of supplier items into shared logical variants within one
 * subcategory. suggest_merge reads the unlocked items of active variants through groupable_items
 * and keys each one by its normalised title or by its stored attribute JSON. It reports the keys
 * whose items span two or more variants, scored by confidence_of. apply_merge, inside one
 * transaction, moves each group's items into the variant of the group's first known item, then
 * passes each variant an item left to drop_if_empty.
 */
#include "shop/lv_grouping.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "shop/catalogue.hpp"
#include "shop/logical_variant_edits.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

// An item of the subcategory as grouping sees it.
struct Item {
    std::int64_t id = 0;
    std::int64_t lv_id = 0;
    std::string supplier;
    std::string title;
    std::string attrs;
    // Cost in dollars, or null when the item has none.
    json cost;
};

std::vector<Item> groupable_items(store::Database& db, const std::string& category,
                                  const std::string& subcategory) {
    store::Statement query = db.prepare(
        "SELECT v.id, v.logical_variant_id, COALESCE(s.code, ''), v.label_en, v.label_zh,"
        "  COALESCE(v.attrs, ''), v.cost_cents"
        " FROM product_variants v JOIN logical_variants lv ON lv.id = v.logical_variant_id"
        " LEFT JOIN suppliers s ON s.id = v.supplier_id"
        " WHERE lv.category = ?1 AND lv.subcategory = ?2 AND NOT v.locked"
        "  AND lv.status = 'active' ORDER BY v.id");
    query.bind_text(1, category).bind_text(2, subcategory);
    std::vector<Item> items;
    while (query.step()) {
        // The English label serves as the title unless it is empty, in which case the Chinese
        // label is used.
        const std::string title = query.column_text(3);
        items.push_back(
            {query.column_int(0), query.column_int(1), query.column_text(2),
             title.empty() ? query.column_text(4) : title, query.column_text(5),
             query.column_is_null(6) ? json(nullptr) : json(from_cents(query.column_int(6)))});
    }
    return items;
}

double confidence_of(const std::vector<const Item*>& members, bool by_label, std::size_t facets) {
    std::set<std::string> suppliers;
    for (const Item* item : members) {
        suppliers.insert(item->supplier);
    }
    const bool across = suppliers.size() > 1;
    if (by_label) {
        return across ? 0.7 : 0.6;
    }
    // One shared attribute says less about two items than several do.
    const double base = facets >= 2 ? 0.9 : 0.6;
    return across ? base : base - 0.1;
}

}  // namespace

json suggest_merge(store::Database& db, const std::string& category, const std::string& subcategory,
                   bool by_label) {
    const std::vector<Item> items = groupable_items(db, category, subcategory);
    std::map<std::string, std::vector<const Item*>> keyed;
    for (const Item& item : items) {
        if (by_label) {
            const std::string key = normalised_title(item.title);
            // Titles that normalise to nothing are left out rather than all grouped under one
            // empty key.
            if (!key.empty()) {
                keyed["label:" + key].push_back(&item);
            }
            continue;
        }
        // Parsing with exceptions off yields a discarded value for bad text, so unparsable,
        // non-object or empty attrs never form a key. dump writes object keys in sorted order, so
        // equal attributes give equal keys.
        const json attrs = json::parse(item.attrs, nullptr, false);
        if (attrs.is_object() && !attrs.empty()) {
            keyed["attrs:" + attrs.dump()].push_back(&item);
        }
    }
    json groups = json::array();
    // The map orders groups by key; within a group, items keep the id order of the query.
    for (const auto& [key, members] : keyed) {
        std::set<std::int64_t> variants;
        for (const Item* item : members) {
            variants.insert(item->lv_id);
        }
        // Items that already share one variant offer nothing to merge.
        if (variants.size() < 2) {
            continue;
        }
        json listed = json::array();
        for (const Item* item : members) {
            listed.push_back(
                {{"supplierCode", item->supplier}, {"externalId", item->id}, {"cost", item->cost}});
        }
        // The facet count is the number of top-level attribute keys, re-read from the key text.
        // Label groups pass 0, which confidence_of does not use.
        const std::size_t facets =
            by_label ? 0 : json::parse(key.substr(std::string_view("attrs:").size())).size();
        groups.push_back({{"groupingKey", key},
                          {"label", members.front()->title},
                          {"confidence", confidence_of(members, by_label, facets)},
                          {"members", std::move(listed)}});
    }
    return {{"groups", std::move(groups)}};
}

std::int64_t apply_merge(store::Database& db, const std::string& category,
                         const std::string& subcategory, const std::vector<MergeGroup>& groups) {
    store::Transaction tx(db);
    store::Statement item = db.prepare(
        "SELECT v.logical_variant_id, v.locked FROM product_variants v"
        " JOIN logical_variants lv ON lv.id = v.logical_variant_id"
        " WHERE v.id = ?1 AND lv.category = ?2 AND lv.subcategory = ?3");
    std::int64_t applied = 0;
    for (const MergeGroup& group : groups) {
        std::optional<std::int64_t> target;
        std::set<std::int64_t> left;
        bool moved = false;
        for (const std::int64_t id : group.external_ids) {
            // One statement is rebound for each id and reset after reading. Ids outside this
            // category and subcategory find no row and are skipped.
            item.bind_int(1, id).bind_text(2, category).bind_text(3, subcategory);
            const bool known = item.step();
            const std::int64_t lv_id = known ? item.column_int(0) : 0;
            const bool locked = known && item.column_int(1) != 0;
            item.reset();
            if (!known) {
                continue;
            }
            // The first known item sets the target even when it is locked. Later locked items, and
            // items already in the target, stay where they are.
            if (!target) {
                target = lv_id;
            } else if (!locked && lv_id != *target) {
                join_variant(db, id, *target);
                left.insert(lv_id);
                moved = true;
            }
        }
        // Each variant an item left is handed to drop_if_empty, together with the target.
        for (const std::int64_t lv_id : left) {
            drop_if_empty(db, lv_id, target);
        }
        // A group counts as applied only if at least one of its items moved.
        applied += moved ? 1 : 0;
    }
    tx.commit();
    return applied;
}

}  // namespace lumora::shop
