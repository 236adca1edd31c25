/*
 * Turns a product's supplier bindings into what the storefront shows and sells. bound_types
 * expands each binding row into subcategories and logical variant ids. offered_variant picks, for
 * one logical variant, the member item shown and prices it with rule_price from the product's
 * ratios. bound_subcategories assembles these into the detail, and bound_summary reads that result
 * back for the catalogue listing. find_bound_offer checks a requested item against the same bound
 * types before building an Offer.
 */
#include "shop/bound_offers.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shop/catalogue.hpp"
#include "shop/catalogue_rows.hpp"
#include "shop/logical_variant_figures.hpp"
#include "shop/product_pricing.hpp"

namespace lumora::shop {
namespace {

struct Ratios {
    double markup = 1.5;
    double origin = 2;
    std::string title;
    bool manual = false;
};

// Only an enabled product yields ratios; a missing or disabled one gives nullopt, which callers
// treat as having nothing bound.
std::optional<Ratios> ratios_of(store::Database& db, std::int64_t product_id) {
    store::Statement query = db.prepare(
        "SELECT markup_ratio, origin_ratio, title, delivery FROM products"
        " WHERE id = ?1 AND enabled");
    query.bind_int(1, product_id);
    if (!query.step()) {
        return std::nullopt;
    }
    // Delivery counts as manual only when the column reads exactly "manual".
    return Ratios{query.column_double(0), query.column_double(1), query.column_text(2),
                  query.column_text(3) == "manual"};
}

// A bound variant as offered: its price, the member an order draws from
// (the first by rank that has lines left, else the primary one) and stock.
struct OfferedVariant {
    std::int64_t item_id = 0;
    std::int64_t item_available = 0;
    std::int64_t max_per_order = 1;
    bool direct = false;
    RulePrice price;
    LogicalVariantFigures figures;
    wire::Value labels;
    wire::Value desc_zh;
    wire::Value desc_en;
};

// Members come in rank order with their count of available lines. Chinese and English labels and
// descriptions prefer the logical variant's text, while Japanese and Korean labels come only from
// the member.
std::optional<OfferedVariant> offered_variant(store::Database& db, std::int64_t lv_id,
                                              const Ratios& ratios) {
    store::Statement members = db.prepare(
        "SELECT v.id, COALESCE(l.label_zh, v.label_zh), COALESCE(l.label_en, v.label_en),"
        "  v.label_ja, v.label_ko, COALESCE(l.desc_zh, v.desc_zh),"
        "  COALESCE(l.desc_en, v.desc_en), v.sell_cents, v.max_per_order, v.sourcing_mode,"
        "  (SELECT COUNT(*) FROM stock_items s WHERE s.variant_id = v.id"
        "   AND s.state = 'available')"
        " FROM product_variants v JOIN logical_variants l ON l.id = v.logical_variant_id"
        " WHERE v.logical_variant_id = ?1 AND v.enabled AND l.enabled"
        " ORDER BY v.member_rank, v.id");
    members.bind_int(1, lv_id);
    std::optional<OfferedVariant> offered;
    while (members.step()) {
        const std::int64_t available = members.column_int(10);
        // The first member is always taken. A later one replaces it only while the held one has no
        // lines and the new one has some, so the first stocked member by rank wins. E.g. A (rank
        // 0, 0 lines) then B (rank 1, 3 lines) gives item B.
        if (offered && (offered->item_available > 0 || available == 0)) {
            continue;
        }
        // The sell price stays the first member's even when a later member replaces it: in the
        // example above the item is B but the price is A's.
        const std::int64_t primary_sell =
            offered ? offered->price.sell_cents : members.column_int(7);
        offered = OfferedVariant{members.column_int(0),
                                 available,
                                 members.column_int(8),
                                 members.column_text(9) == "direct",
                                 {primary_sell, 0},
                                 {},
                                 rows::labels(members, 1),
                                 rows::text_or_null(members, 5),
                                 rows::text_or_null(members, 6)};
    }
    // No enabled member under an enabled logical variant means nothing to offer.
    if (!offered) {
        return std::nullopt;
    }
    // Until here the list price is 0; rule_price replaces the whole price from the variant's cost
    // basis and the product's markup and origin ratios.
    offered->figures = logical_variant_figures(db, lv_id);
    offered->price = rule_price(offered->figures.price_cost_cents, offered->price.sell_cents,
                                ratios.markup, ratios.origin);
    return offered;
}

wire::Value variant_value(std::int64_t lv_id, const OfferedVariant& v) {
    wire::Value value = v.labels;
    auto& members = value.members();
    // Both are inserted at the front, so externalId comes first, then logicalVariantId, then the
    // labels.
    members.insert(members.begin(), {"logicalVariantId", wire::Value(lv_id)});
    members.insert(members.begin(), {"externalId", wire::Value(v.item_id)});
    value.set_member("descZh", v.desc_zh);
    value.set_member("descEn", v.desc_en);
    value.set_member("sellPrice", wire::Value(from_cents(v.price.sell_cents)));
    value.set_member("originPrice", wire::Value(from_cents(v.price.list_cents)));
    // stock and poolStock both carry the pool figure; directStock is reported apart.
    value.set_member("stock", wire::Value(v.figures.stock_pool));
    // Capped by the shown item's own lines, e.g. 3 available with max_per_order 10 gives 3.
    value.set_member("maxOrderableQty", wire::Value(std::min(v.item_available, v.max_per_order)));
    value.set_member("sourcingMode", wire::Value(v.direct ? "direct" : "pool"));
    value.set_member("poolStock", wire::Value(v.figures.stock_pool));
    value.set_member("directStock", wire::Value(v.figures.stock_direct));
    return value;
}

// The subcategory's labels and the base product's ordering terms for it.
wire::Value type_head(store::Database& db, const BoundType& type) {
    store::Statement labels = db.prepare(
        "SELECT s.label_zh, s.label_en, s.label_ja, s.label_ko FROM subcategories s"
        " JOIN categories c ON c.id = s.category_id WHERE c.code = ?1 AND s.code = ?2");
    labels.bind_text(1, type.category).bind_text(2, type.subcategory);
    // Without a subcategory row, both the Chinese and English label fall back to the subcategory
    // code.
    wire::Value head = labels.step()
                           ? rows::labels(labels, 0)
                           : wire::Value::object({{"labelZh", wire::Value(type.subcategory)},
                                                  {"labelEn", wire::Value(type.subcategory)}});
    head.members().insert(head.members().begin(), {"subcategory", wire::Value(type.subcategory)});
    // Terms come from the lowest-id social product of the category with a type for this
    // subcategory. Without one, content is null and the minimum and step default to 1.
    store::Statement terms = db.prepare(
        "SELECT t.content, t.content_en, t.min_order_qty, t.order_step FROM product_types t"
        " JOIN products p ON p.id = t.product_id"
        " WHERE p.kind = 'social' AND p.category = ?1 AND t.subcategory = ?2"
        " ORDER BY p.id LIMIT 1");
    terms.bind_text(1, type.category).bind_text(2, type.subcategory);
    const bool found = terms.step();
    head.set_member("content", found ? rows::text_or_null(terms, 0) : wire::Value(nullptr));
    head.set_member("contentEn", found ? rows::text_or_null(terms, 1) : wire::Value(nullptr));
    head.set_member("minOrderQty", wire::Value(found ? terms.column_int(2) : 1));
    head.set_member("orderStep", wire::Value(found ? terms.column_int(3) : 1));
    return head;
}

std::vector<std::string> enabled_subcategories(store::Database& db, const std::string& category) {
    store::Statement query = db.prepare(
        "SELECT s.code FROM subcategories s JOIN categories c ON c.id = s.category_id"
        " WHERE c.code = ?1 AND s.enabled ORDER BY s.sort_order, s.id");
    query.bind_text(1, category);
    std::vector<std::string> codes;
    while (query.step()) {
        codes.push_back(query.column_text(0));
    }
    return codes;
}

std::vector<std::int64_t> variants_in(store::Database& db, const std::string& category,
                                      const std::string& subcategory,
                                      std::optional<std::int64_t> only) {
    // A null ?3 lists every active, enabled variant of the subcategory. A bound id is kept only if
    // it also belongs there and is active.
    store::Statement query = db.prepare(
        "SELECT id FROM logical_variants WHERE category = ?1 AND subcategory = ?2 AND enabled"
        " AND status = 'active' AND (?3 IS NULL OR id = ?3) ORDER BY sort_order, id");
    query.bind_text(1, category).bind_text(2, subcategory);
    only ? query.bind_int(3, *only) : query.bind_null(3);
    std::vector<std::int64_t> ids;
    while (query.step()) {
        ids.push_back(query.column_int(0));
    }
    return ids;
}

void add_type(std::vector<BoundType>& types, const std::string& category,
              const std::string& subcategory, const std::vector<std::int64_t>& variants) {
    // Bindings naming the same type merge into one entry, adding only ids not already present, so
    // the first-seen order is kept.
    auto it = std::find_if(types.begin(), types.end(), [&](const BoundType& t) {
        return t.category == category && t.subcategory == subcategory;
    });
    if (it == types.end()) {
        types.push_back({category, subcategory, {}});
        it = types.end() - 1;
    }
    for (const std::int64_t id : variants) {
        if (std::find(it->variants.begin(), it->variants.end(), id) == it->variants.end()) {
            it->variants.push_back(id);
        }
    }
}

}  // namespace

bool has_bindings(store::Database& db, std::int64_t product_id) {
    store::Statement query =
        db.prepare("SELECT EXISTS (SELECT 1 FROM product_bindings WHERE product_id = ?1)");
    query.bind_int(1, product_id);
    query.step();
    // EXISTS yields 1 or 0.
    return query.column_int(0) != 0;
}

std::vector<BoundType> bound_types(store::Database& db, std::int64_t product_id) {
    store::Statement bindings = db.prepare(
        "SELECT category, subcategory, logical_variant_id FROM product_bindings"
        " WHERE product_id = ?1 ORDER BY id");
    bindings.bind_int(1, product_id);
    std::vector<BoundType> types;
    // Bindings are walked in id order. A null subcategory expands to every enabled subcategory of
    // the category, and a null variant to every active one in each.
    while (bindings.step()) {
        const std::string category = bindings.column_text(0);
        const std::optional<std::int64_t> only =
            bindings.column_is_null(2) ? std::nullopt
                                       : std::optional<std::int64_t>(bindings.column_int(2));
        const std::vector<std::string> codes =
            bindings.column_is_null(1) ? enabled_subcategories(db, category)
                                       : std::vector<std::string>{bindings.column_text(1)};
        for (const std::string& code : codes) {
            add_type(types, category, code, variants_in(db, category, code, only));
        }
    }
    return types;
}

wire::Value bound_subcategories(store::Database& db, std::int64_t product_id) {
    const std::optional<Ratios> ratios = ratios_of(db, product_id);
    std::vector<wire::Value> list;
    // A missing or disabled product lists no types at all.
    for (const BoundType& type : ratios ? bound_types(db, product_id) : std::vector<BoundType>{}) {
        std::vector<wire::Value> variants;
        std::optional<RulePrice> cheapest;
        std::optional<std::int64_t> cost;
        std::int64_t pool = 0;
        std::int64_t direct = 0;
        for (const std::int64_t lv_id : type.variants) {
            const std::optional<OfferedVariant> v = offered_variant(db, lv_id, *ratios);
            // Variants without an offer are left out, but the type is still listed; with none
            // offered its sellPrice is 0 and originPrice null.
            if (!v) {
                continue;
            }
            // The type's sell and origin price both come from the single cheapest variant, not
            // from separate minimums.
            if (!cheapest || v->price.sell_cents < cheapest->sell_cents) {
                cheapest = v->price;
            }
            // Cost is the lowest known cost basis; variants without one are ignored, and it stays
            // null when none has one.
            if (v->figures.price_cost_cents && (!cost || *v->figures.price_cost_cents < *cost)) {
                cost = v->figures.price_cost_cents;
            }
            pool += v->figures.stock_pool;
            direct += v->figures.stock_direct;
            variants.push_back(variant_value(lv_id, *v));
        }
        wire::Value entry = type_head(db, type);
        entry.set_member("sellPrice", wire::Value(from_cents(cheapest ? cheapest->sell_cents : 0)));
        entry.set_member("originPrice", cheapest ? wire::Value(from_cents(cheapest->list_cents))
                                                 : wire::Value(nullptr));
        entry.set_member("cost", cost ? wire::Value(from_cents(*cost)) : wire::Value(nullptr));
        entry.set_member("stock", wire::Value(pool));
        entry.set_member("poolStock", wire::Value(pool));
        entry.set_member("directStock", wire::Value(direct));
        entry.set_member("variants", wire::Value::array(std::move(variants)));
        list.push_back(std::move(entry));
    }
    return wire::Value::array(std::move(list));
}

BoundSummary bound_summary(store::Database& db, std::int64_t product_id) {
    BoundSummary summary;
    bool any = false;
    const wire::Value types = bound_subcategories(db, product_id);
    for (const wire::Value& type : types.items()) {
        for (const wire::Value& variant : type.find("variants")->items()) {
            // Prices are read back from the detail's decimal values, e.g. 12.34 rounds to 1234
            // cents.
            const std::int64_t cents = std::llround(variant.find("sellPrice")->as_number() * 100);
            // The first variant sets both bounds; with no variants they stay 0.
            summary.min_cents = any ? std::min(summary.min_cents, cents) : cents;
            summary.max_cents = any ? std::max(summary.max_cents, cents) : cents;
            // Adds each variant's stock, which is its pool figure.
            summary.stock += static_cast<std::int64_t>(variant.find("stock")->as_number());
            any = true;
        }
    }
    return summary;
}

std::variant<Offer, OfferProblem> find_bound_offer(store::Database& db, std::int64_t product_id,
                                                   const std::optional<std::string>& subcategory,
                                                   std::optional<std::int64_t> variant_id,
                                                   double rate) {
    const std::optional<Ratios> ratios = ratios_of(db, product_id);
    if (!ratios) {
        return OfferProblem::UnknownProduct;
    }
    // A variant is required even when a subcategory is named.
    if (!variant_id) {
        return OfferProblem::VariantRequired;
    }
    // The item must be an enabled variant of a social product's type and belong to a logical
    // variant. The base product and ordering terms come from that type.
    store::Statement item = db.prepare(
        "SELECT v.logical_variant_id, t.subcategory, p.category, t.product_id, t.min_order_qty,"
        "  t.order_step"
        " FROM product_variants v JOIN product_types t ON t.id = v.type_id"
        " JOIN products p ON p.id = t.product_id"
        " WHERE v.id = ?1 AND v.enabled AND p.kind = 'social' AND v.logical_variant_id IS NOT "
        "NULL");
    item.bind_int(1, *variant_id);
    // A named subcategory must match the item's own type.
    if (!item.step() || (subcategory && *subcategory != item.column_text(1))) {
        return OfferProblem::UnknownVariant;
    }
    const std::int64_t lv_id = item.column_int(0);
    const std::vector<BoundType> types = bound_types(db, product_id);
    // The item's category, subcategory and logical variant must all appear in this product's bound
    // types.
    const bool bound = std::any_of(types.begin(), types.end(), [&](const BoundType& t) {
        return t.category == item.column_text(2) && t.subcategory == item.column_text(1) &&
               std::find(t.variants.begin(), t.variants.end(), lv_id) != t.variants.end();
    });
    const std::optional<OfferedVariant> offered =
        bound ? offered_variant(db, lv_id, *ratios) : std::nullopt;
    if (!offered) {
        return OfferProblem::UnknownVariant;
    }
    store::Statement member =
        db.prepare("SELECT max_per_order, sourcing_mode FROM product_variants WHERE id = ?1");
    member.bind_int(1, *variant_id);
    member.step();
    Offer offer;
    // The order draws from the requested item's pool in its base product, not from the member
    // offered_variant picked for display.
    offer.pool = PoolRef{item.column_int(3), variant_id};
    offer.social = true;
    offer.title = ratios->title;
    offer.subcategory = item.column_text(1);
    // Priced in dollar cents from the variant's rule price, with the yuan figure derived at the
    // current rate, e.g. 300 cents at 7.2 gives 2160 fen.
    offer.unit_usd_cents = offered->price.sell_cents;
    offer.unit_fen = usd_cents_to_fen(offered->price.sell_cents, rate);
    offer.min_qty = item.column_int(4);
    offer.step = item.column_int(5);
    // A max_per_order below the minimum is raised to it, so the minimum quantity stays orderable.
    offer.max_qty = std::max(offer.min_qty, member.column_int(0));
    // Manual when the product delivers by hand or this member is sourced directly.
    offer.manual_delivery = ratios->manual || member.column_text(1) == "direct";
    offer.logical_variant_id = lv_id;
    return offer;
}

}  // namespace lumora::shop
