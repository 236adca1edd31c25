/*
 * Builds the console's list of a subcategory's logical variants in memory. variants_of loads each
 * variant of the subcategory in two queries, along with its members, a lower-case search text and
 * its distinct supplier codes. list_logical_variants then drops search misses, tallies pill counts
 * and supplier facets, and applies the supplier and pill filters. It attaches cost and stock
 * figures through with_figures, and only to the rows of the requested page.
 * list_pending_logical_variants reuses the same loader, keeps the variants whose status is
 * pending_review, and looks up the target each one is proposed to join.
 */
#include "shop/logical_variants.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "shop/catalogue.hpp"
#include "shop/logical_variant_figures.hpp"
#include "shop/support_keywords.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

// One logical variant as variants_of loads it. members holds its items in member_rank order.
// suppliers holds each distinct supplier code once, in first-seen order, with an empty code for
// items that have no supplier.
struct Variant {
    std::int64_t id = 0;
    json row;  // the fields read from logical_variants
    json members = json::array();
    std::string haystack;  // lower-case text the search looks through
    std::vector<std::string> suppliers;
    // Set when status is pending_review; it drives both the pending pill and the pending list.
    bool pending = false;
};

// Keeps a NULL column as JSON null rather than reading it as text, so the console can tell an
// unset label from an empty one.
json text_or_null(const store::Statement& row, int column) {
    return row.column_is_null(column) ? json(nullptr) : json(row.column_text(column));
}

// An absent figure stays null rather than becoming zero dollars.
json dollars_or_null(const std::optional<std::int64_t>& cents) {
    return cents ? json(from_cents(*cents)) : json(nullptr);
}

std::vector<Variant> variants_of(store::Database& db, const std::string& category,
                                 const std::string& subcategory) {
    store::Statement rows = db.prepare(
        "SELECT id, enabled, label_zh, label_en, desc_zh, desc_en, sort_order, sourcing_mode,"
        "  pricing_mode, manual_cost_cents, status"
        " FROM logical_variants WHERE category = ?1 AND subcategory = ?2"
        " ORDER BY sort_order, id");
    rows.bind_text(1, category).bind_text(2, subcategory);
    std::vector<Variant> variants;
    // Maps a variant id to its position in variants, so the member query can append each member to
    // the right variant.
    std::map<std::int64_t, std::size_t> index;
    while (rows.step()) {
        Variant v;
        v.id = rows.column_int(0);
        v.row = {{"id", v.id},
                 {"enabled", rows.column_int(1) != 0},
                 {"labelZh", text_or_null(rows, 2)},
                 {"labelEn", text_or_null(rows, 3)},
                 {"descZh", text_or_null(rows, 4)},
                 {"descEn", text_or_null(rows, 5)},
                 {"sortOrder", rows.column_int(6)},
                 {"sourcingMode", text_or_null(rows, 7)},
                 {"pricingMode", rows.column_text(8)},
                 {"manualCost",
                  rows.column_is_null(9) ? json(nullptr) : json(from_cents(rows.column_int(9)))},
                 {"status", rows.column_text(10)}};
        v.pending = rows.column_text(10) == "pending_review";
        // The search text starts with both labels on separate lines; member titles, attributes and
        // ids are appended below them.
        v.haystack = ascii_lower(rows.column_text(2) + "\n" + rows.column_text(3));
        index.emplace(v.id, variants.size());
        variants.push_back(std::move(v));
    }
    // All members of the subcategory come from one query, ordered by variant, then member_rank,
    // then id, so each variant keeps its members in rank order. localPool counts the item's stock
    // rows whose state is available. The join repeats the category and subcategory of the first
    // query, so index.at finds every variant id read here.
    store::Statement members = db.prepare(
        "SELECT v.logical_variant_id, v.id, COALESCE(s.code, ''), v.label_en, v.label_zh,"
        "  v.cost_cents, (SELECT COUNT(*) FROM stock_items i WHERE i.variant_id = v.id"
        "   AND i.state = 'available'), v.direct_stock, v.sold_out, v.enabled, v.locked,"
        "  COALESCE(v.attrs, '')"
        " FROM product_variants v JOIN logical_variants lv ON lv.id = v.logical_variant_id"
        " LEFT JOIN suppliers s ON s.id = v.supplier_id"
        " WHERE lv.category = ?1 AND lv.subcategory = ?2"
        " ORDER BY v.logical_variant_id, v.member_rank, v.id");
    members.bind_text(1, category).bind_text(2, subcategory);
    while (members.step()) {
        Variant& v = variants[index.at(members.column_int(0))];
        const std::string code = members.column_text(2);
        // A member with no cost shows 0.0 here, whereas an unset manualCost on the variant stays
        // null.
        v.members.push_back(
            {{"externalId", members.column_int(1)},
             {"supplierCode", code},
             {"title", members.column_text(3)},
             {"titleZh", members.column_text(4)},
             {"cost", members.column_is_null(5) ? 0.0 : from_cents(members.column_int(5))},
             {"localPool", members.column_int(6)},
             {"directStock", members.column_int(7)},
             {"soldOut", members.column_int(8) != 0},
             {"enabled", members.column_int(9) != 0},
             {"locked", members.column_int(10) != 0}});
        // Appending "#" and the external id lets a search such as "#123" find the variant holding
        // that item. The newlines stop text from two fields running together into one match.
        v.haystack +=
            ascii_lower("\n" + members.column_text(3) + "\n" + members.column_text(4) + "\n" +
                        members.column_text(11) + "\n#" + std::to_string(members.column_int(1)));
        // The linear search keeps each code once and preserves the order in which codes first
        // appear.
        if (std::find(v.suppliers.begin(), v.suppliers.end(), code) == v.suppliers.end()) {
            v.suppliers.push_back(code);
        }
    }
    return variants;
}

// Merged means more than one member and single means exactly one, so a variant with no members
// passes neither. Any other filter value, "all" included, passes every variant.
bool passes_pill(const Variant& v, const std::string& filter) {
    const std::size_t n = v.members.size();
    if (filter == "merged") {
        return n > 1;
    }
    if (filter == "single") {
        return n == 1;
    }
    if (filter == "pending") {
        return v.pending;
    }
    return true;
}

// Figures come from one logical_variant_figures call per variant, which is why only the rows of
// the current page are passed here.
json with_figures(store::Database& db, const Variant& v) {
    const LogicalVariantFigures f = logical_variant_figures(db, v.id);
    json item = v.row;
    item["priceCost"] = dollars_or_null(f.price_cost_cents);
    item["minCost"] = dollars_or_null(f.min_cost_cents);
    item["maxCost"] = dollars_or_null(f.max_cost_cents);
    item["stockPool"] = f.stock_pool;
    item["stockDirect"] = f.stock_direct;
    item["memberCount"] = v.members.size();
    item["members"] = v.members;
    return item;
}

}  // namespace

json list_logical_variants(store::Database& db, const LogicalVariantQuery& query) {
    std::vector<Variant> variants = variants_of(db, query.category, query.subcategory);
    // The search is a substring test on the lower-cased haystack. It runs before counting, so the
    // counts and facets reflect it.
    if (query.search) {
        const std::string needle = ascii_lower(*query.search);
        std::erase_if(variants, [&](const Variant& v) {
            return v.haystack.find(needle) == std::string::npos;
        });
    }
    json counts = {{"all", 0}, {"merged", 0}, {"single", 0}, {"pending", 0}};
    std::map<std::string, std::int64_t> facets;
    for (const Variant& v : variants) {
        // Each variant counts under all, under at most one of merged or single, and under pending
        // when its status says so. merged plus single can therefore be less than all.
        for (const char* pill : {"all", "merged", "single", "pending"}) {
            if (passes_pill(v, pill)) {
                counts[pill] = counts[pill].get<std::int64_t>() + 1;
            }
        }
        // A variant adds one to every supplier it has, so a variant mixing two suppliers appears
        // in both facets. The map keeps facets sorted by code, with the empty code first.
        for (const std::string& code : v.suppliers) {
            ++facets[code];
        }
    }
    // Only now do the supplier and pill filters apply; total is the number of variants left after
    // them.
    std::erase_if(variants, [&](const Variant& v) {
        const bool supplier =
            !query.supplier_code || std::find(v.suppliers.begin(), v.suppliers.end(),
                                              *query.supplier_code) != v.suppliers.end();
        return !supplier || !passes_pill(v, query.filter);
    });
    json items = json::array();
    const auto total = static_cast<std::int64_t>(variants.size());
    // Pages count from 1. Page 3 with pageSize 20 gives first = 40 and rows 40..59; with total 45
    // only rows 40..44 come back. A page past the end returns no items but the same total.
    const std::int64_t first = (query.page - 1) * query.page_size;
    for (std::int64_t i = first; i < total && i < first + query.page_size; ++i) {
        items.push_back(with_figures(db, variants[static_cast<std::size_t>(i)]));
    }
    json supplier_facets = json::array();
    for (const auto& [code, count] : facets) {
        supplier_facets.push_back({{"code", code}, {"count", count}});
    }
    return {{"items", std::move(items)},
            {"total", total},
            {"counts", std::move(counts)},
            {"supplierFacets", std::move(supplier_facets)}};
}

// Members here are cut down to supplier code and external id. A second query per variant looks up
// the target the variant would join.
json list_pending_logical_variants(store::Database& db, const std::string& category,
                                   const std::string& subcategory) {
    json items = json::array();
    for (const Variant& v : variants_of(db, category, subcategory)) {
        if (!v.pending) {
            continue;
        }
        json members = json::array();
        for (const json& m : v.members) {
            members.push_back(
                {{"supplierCode", m["supplierCode"]}, {"externalId", m["externalId"]}});
        }
        // The target label falls back in turn from the target's Chinese label, to its English
        // label, to the first member of the target by member_rank (its Chinese title, else its
        // English one). NULLIF treats empty labels as missing. With no target id, the LEFT JOIN
        // yields a null label.
        store::Statement target = db.prepare(
            "SELECT lv.target_lv_id, lv.confidence,"
            "  COALESCE(NULLIF(t.label_zh, ''), NULLIF(t.label_en, ''),"
            "   (SELECT COALESCE(NULLIF(m.label_zh, ''), m.label_en) FROM product_variants m"
            "    WHERE m.logical_variant_id = t.id ORDER BY m.member_rank, m.id LIMIT 1))"
            " FROM logical_variants lv LEFT JOIN logical_variants t ON t.id = lv.target_lv_id"
            " WHERE lv.id = ?1");
        target.bind_int(1, v.id).step();
        items.push_back(
            {{"id", v.id},
             {"members", std::move(members)},
             {"labelZh", v.row["labelZh"]},
             {"labelEn", v.row["labelEn"]},
             {"targetLvId", target.column_is_null(0) ? json(nullptr) : json(target.column_int(0))},
             {"targetLabel", text_or_null(target, 2)},
             {"confidence",
              target.column_is_null(1) ? json(nullptr) : json(target.column_double(1))}});
    }
    return {{"items", std::move(items)}};
}

}  // namespace lumora::shop
