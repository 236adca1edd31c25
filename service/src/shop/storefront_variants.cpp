/*
 * Builds the storefront entries for one product type. listed_items reads the enabled variants,
 * joined to their logical variant, in an order that keeps the members of one logical variant next
 * to each other. storefront_variants walks those runs and picks one member per run, and offer_of
 * renders that member with its labels, prices and stock. The type's total stock and cheapest price
 * come only from the chosen members. effective_sourcing_sql is embedded in the listing query and
 * needs the aliases v and lv there.
 */
#include "shop/storefront_variants.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "shop/catalogue.hpp"
#include "shop/catalogue_rows.hpp"
#include "shop/logical_variant_figures.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

// One enabled item of the type, as the listing query reads it.
struct Item {
    std::int64_t id = 0;
    // A lone variant with id 7 gets -7, so it cannot join a run with logical variant 7.
    std::int64_t group = 0;  // the logical variant's id, or -item id alone
    bool grouped = false;    // has a logical variant row
    std::optional<std::int64_t> logical_variant_id;
    wire::Value labels;
    wire::Value desc_zh;
    wire::Value desc_en;
    std::int64_t sell_cents = 0;
    std::optional<std::int64_t> origin_cents;
    std::int64_t max_per_order = 1;
    std::int64_t available = 0;
    std::int64_t direct_stock = 0;
    std::string sourcing_mode;
    // The variant's own names and descriptions, when staff set them.
    std::array<std::optional<std::string>, 4> own;
};

// Null and whitespace-only columns both become nullopt; other text comes back trimmed.
std::optional<std::string> nonblank(const store::Statement& row, int column) {
    if (row.column_is_null(column)) {
        return std::nullopt;
    }
    std::string text(util::trimmed(row.column_text(column)));
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

std::vector<Item> listed_items(store::Database& db, std::int64_t type_id) {
    // Columns 15 to 18 are the logical variant's zh and en labels and its zh and en descriptions,
    // read into own in that order. The third sort key separates a logical variant and a lone
    // variant that share an id (5 against -5). member_rank then orders the members within a run.
    store::Statement query = db.prepare(
        "SELECT v.id, v.label_zh, v.label_en, v.label_ja, v.label_ko, v.desc_zh, v.desc_en,"
        "  v.sell_cents, v.origin_cents, v.max_per_order,"
        "  (SELECT COUNT(*) FROM stock_items s WHERE s.variant_id = v.id"
        "   AND s.state = 'available'),"
        "  v.direct_stock, " +
        effective_sourcing_sql() +
        ", v.logical_variant_id, lv.id, lv.label_zh, lv.label_en, lv.desc_zh, lv.desc_en"
        " FROM product_variants v LEFT JOIN logical_variants lv ON lv.id = v.logical_variant_id"
        " WHERE v.type_id = ?1 AND v.enabled"
        "  AND (lv.id IS NULL OR (lv.enabled AND lv.status = 'active'))"
        " ORDER BY COALESCE(lv.sort_order, v.sort_order), COALESCE(lv.id, v.id),"
        "  COALESCE(lv.id, -v.id), v.member_rank, v.id");
    query.bind_int(1, type_id);
    std::vector<Item> items;
    while (query.step()) {
        Item item;
        item.id = query.column_int(0);
        item.labels = rows::labels(query, 1);
        item.desc_zh = rows::text_or_null(query, 5);
        item.desc_en = rows::text_or_null(query, 6);
        item.sell_cents = query.column_int(7);
        if (!query.column_is_null(8)) {
            item.origin_cents = query.column_int(8);
        }
        item.max_per_order = query.column_int(9);
        item.available = query.column_int(10);
        item.direct_stock = query.column_int(11);
        item.sourcing_mode = query.column_text(12);
        if (!query.column_is_null(13)) {
            item.logical_variant_id = query.column_int(13);
        }
        // grouped follows the joined row, not logical_variant_id. A variant whose logical variant
        // row is absent therefore lists alone, yet still reports its logicalVariantId.
        item.grouped = !query.column_is_null(14);
        item.group = item.grouped ? query.column_int(14) : -item.id;
        for (std::size_t i = 0; i < item.own.size(); ++i) {
            item.own[i] = nonblank(query, 15 + static_cast<int>(i));
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The storefront entry of one listed group, drawn through `chosen`.
wire::Value offer_of(store::Database& db, const Item& chosen, std::int64_t& stock) {
    const bool direct = chosen.sourcing_mode == "direct";
    // A lone variant reports its own available pool count. A grouped one reports the logical
    // variant's pool total, plus its direct total when sourcing is direct.
    stock = chosen.available;
    if (chosen.grouped) {
        const LogicalVariantFigures figures = logical_variant_figures(db, chosen.group);
        stock = figures.stock_pool + (direct ? figures.stock_direct : 0);
    }
    wire::Value variant = chosen.labels;
    const std::optional<std::string>& zh = chosen.own[0];
    const std::optional<std::string>& en = chosen.own[1];
    // When one own label is missing, the other fills it. A zh label "Gold" with no en label gives
    // "Gold" for both.
    if (zh || en) {
        variant.set_member("labelZh", wire::Value(zh.value_or(en.value_or(""))));
        variant.set_member("labelEn", wire::Value(en.value_or(zh.value_or(""))));
        // The member's other languages would name the member, not the variant.
        variant.set_member("labelJa", wire::Value(nullptr));
        variant.set_member("labelKo", wire::Value(nullptr));
    }
    auto& members = variant.members();
    // externalId goes first and logicalVariantId second in the member order.
    members.insert(members.begin(), {"externalId", wire::Value(chosen.id)});
    if (chosen.logical_variant_id) {
        members.insert(members.begin() + 1,
                       {"logicalVariantId", wire::Value(*chosen.logical_variant_id)});
    }
    variant.set_member("descZh", chosen.own[2] ? wire::Value(*chosen.own[2]) : chosen.desc_zh);
    variant.set_member("descEn", chosen.own[3] ? wire::Value(*chosen.own[3]) : chosen.desc_en);
    variant.set_member("sellPrice", wire::Value(from_cents(chosen.sell_cents)));
    variant.set_member("originPrice", chosen.origin_cents
                                          ? wire::Value(from_cents(*chosen.origin_cents))
                                          : wire::Value(nullptr));
    variant.set_member("stock", wire::Value(stock));
    // One order draws from one member only.
    const std::int64_t drawable = chosen.available + (direct ? chosen.direct_stock : 0);
    variant.set_member("maxOrderableQty", wire::Value(std::min(drawable, chosen.max_per_order)));
    variant.set_member("sourcingMode", wire::Value(chosen.sourcing_mode));
    return variant;
}

}  // namespace

// Uses the variant's own mode when it has no logical variant. Otherwise it falls back from the
// logical variant's mode to its subcategory's mode, matched by category and subcategory codes, and
// then to 'pool'.
std::string effective_sourcing_sql() {
    return "CASE WHEN lv.id IS NULL THEN v.sourcing_mode ELSE COALESCE(lv.sourcing_mode,"
           " (SELECT sc.sourcing_mode FROM subcategories sc JOIN categories c"
           "  ON c.id = sc.category_id WHERE c.code = lv.category AND sc.code = lv.subcategory),"
           " 'pool') END";
}

TypeOffers storefront_variants(store::Database& db, std::int64_t type_id) {
    const std::vector<Item> items = listed_items(db, type_id);
    TypeOffers offers;
    std::vector<wire::Value> variants;
    // The query order makes the rows of one group adjacent, so each pass takes the run up to the
    // first row of another group.
    for (auto first = items.begin(); first != items.end();) {
        const auto end = std::find_if(first, items.end(),
                                      [&](const Item& i) { return i.group != first->group; });
        const auto stocked =
            std::find_if(first, end, [](const Item& i) { return i.available > 0; });
        // The first member with pool stock represents the run; when none has any, the first by
        // rank does.
        const Item& chosen = stocked != end ? *stocked : *first;
        // The first group always sets the cheapest price, and later ones only when strictly
        // cheaper, so a tie keeps the earlier origin price. With no items the array is empty and
        // the cheapest fields stay untouched.
        if (variants.empty() || chosen.sell_cents < offers.cheapest_cents) {
            offers.cheapest_cents = chosen.sell_cents;
            offers.cheapest_origin_cents = chosen.origin_cents;
        }
        std::int64_t stock = 0;
        variants.push_back(offer_of(db, chosen, stock));
        offers.stock += stock;
        first = end;
    }
    offers.variants = wire::Value::array(std::move(variants));
    return offers;
}

}  // namespace lumora::shop
