/*
 * Builds the product-page answers and resolves what an order may buy, reading everything straight
 * from the database on each call. product_detail parses a route key and goes either to own_detail,
 * which attaches types from types_of, bound_subcategories or an empty list, or to partner_item.
 * Both types_of and find_offer splice in the same SQL fragments, so the terms and the enabled
 * state a buyer sees match the terms an order is checked against. The exchange rate is read per
 * call for display, while find_offer uses the rate its caller passes in.
 */
#include "shop/catalogue_products.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "shop/bound_offers.hpp"
#include "shop/catalogue.hpp"
#include "shop/catalogue_content.hpp"
#include "shop/catalogue_rows.hpp"
#include "shop/storefront_variants.hpp"

namespace lumora::shop {
namespace {

// A type's terms and whether it is offered follow the console: the
// subcategory's minimum-order rule wins over the type's own numbers, and a
// disabled subcategory offers nothing. A type without a catalogue entry
// keeps its own terms.
constexpr std::string_view kTypeTermsColumns =
    "COALESCE(r.min_qty, t.min_order_qty), COALESCE(r.step, t.order_step)";
// Every join is a LEFT JOIN, so a type whose product has no category, or whose subcategory has no
// console entry or rule, still appears, with s and r columns NULL.
constexpr std::string_view kTypeCatalogueJoins =
    " LEFT JOIN categories c ON c.code = p.category"
    " LEFT JOIN subcategories s ON s.category_id = c.id AND s.code = t.subcategory"
    " LEFT JOIN min_order_rules r ON r.category = p.category AND r.subcategory = t.subcategory";
// A missing subcategory row makes s.enabled NULL, which COALESCE turns into 1, so the type counts
// as offered.
constexpr std::string_view kTypeOffered = "COALESCE(s.enabled, 1) <> 0";

// The cheapest enabled variant of a social product, in dollar cents.
std::optional<std::int64_t> cheapest_variant(store::Database& db, std::int64_t product_id) {
    store::Statement query = db.prepare(
        "SELECT MIN(v.sell_cents) FROM product_variants v JOIN product_types t ON t.id = v.type_id"
        " WHERE t.product_id = ?1 AND v.enabled");
    query.bind_int(1, product_id);
    // MIN over no matching rows still yields one NULL row, so a product with no enabled variant
    // gives nullopt here, not zero.
    if (!query.step() || query.column_is_null(0)) {
        return std::nullopt;
    }
    return query.column_int(0);
}

// COUNT(*) always returns one row, so the step result is not checked; only rows in state
// 'available' count.
std::int64_t product_stock(store::Database& db, std::int64_t product_id) {
    store::Statement query = db.prepare(
        "SELECT COUNT(*) FROM stock_items WHERE product_id = ?1 AND state = 'available'");
    query.bind_int(1, product_id);
    query.step();
    return query.column_int(0);
}

// Column layout read below: 0 id, 1 subcategory, 2 to 5 labels, 6 to 9 content, 10 and 11 the
// console-adjusted minimum and step, 12 to 14 the content segments and the two overrides. Rows are
// ordered by the console's subcategory order when present, else the type's own, with id as the
// final tie-break.
wire::Value types_of(store::Database& db, std::int64_t product_id) {
    store::Statement query = db.prepare(
        std::string("SELECT t.id, t.subcategory, t.label_zh, t.label_en, t.label_ja, t.label_ko,"
                    "  t.content, t.content_en, t.content_ja, t.content_ko,") +
        std::string(kTypeTermsColumns) +
        ", COALESCE(p.content_segments, ''), COALESCE(c.content_override, ''),"
        "  COALESCE(s.content_override, '')"
        " FROM product_types t JOIN products p ON p.id = t.product_id" +
        std::string(kTypeCatalogueJoins) + " WHERE t.product_id = ?1 AND " +
        std::string(kTypeOffered) +
        " ORDER BY COALESCE(s.sort_order, t.sort_order), t.sort_order, t.id");
    query.bind_int(1, product_id);
    std::vector<wire::Value> types;
    while (query.step()) {
        // One storefront_variants lookup per type row, run while this query is still stepping.
        TypeOffers offers = storefront_variants(db, query.column_int(0));
        wire::Value type = rows::labels(query, 2);
        auto& members = type.members();
        // Inserted at the front so subcategory comes before the four labels in the object.
        members.insert(members.begin(), {"subcategory", wire::Value(query.column_text(1))});
        type.set_member("content", rows::text_or_null(query, 6));
        type.set_member("contentEn", rows::text_or_null(query, 7));
        type.set_member("contentJa", rows::text_or_null(query, 8));
        type.set_member("contentKo", rows::text_or_null(query, 9));
        // The three inputs are empty strings when NULL in the database, because of the COALESCE in
        // the query. When composition yields a value it replaces all four content fields set just
        // above, with ja and ko null when absent.
        if (const std::optional<ComposedContent> composed = compose_content(
                query.column_text(12), query.column_text(13), query.column_text(14))) {
            type.set_member("content", wire::Value(composed->zh));
            type.set_member("contentEn", wire::Value(composed->en));
            type.set_member("contentJa",
                            composed->ja ? wire::Value(*composed->ja) : wire::Value(nullptr));
            type.set_member("contentKo",
                            composed->ko ? wire::Value(*composed->ko) : wire::Value(nullptr));
        }
        type.set_member("sellPrice", wire::Value(from_cents(offers.cheapest_cents)));
        // originPrice is null when the variants give no cheapest origin price.
        type.set_member("originPrice", offers.cheapest_origin_cents
                                           ? wire::Value(from_cents(*offers.cheapest_origin_cents))
                                           : wire::Value(nullptr));
        type.set_member("stock", wire::Value(offers.stock));
        type.set_member("minOrderQty", wire::Value(query.column_int(10)));
        type.set_member("orderStep", wire::Value(query.column_int(11)));
        type.set_member("variants", std::move(offers.variants));
        types.push_back(std::move(type));
    }
    return wire::Value::array(std::move(types));
}

// Only enabled products answer; a missing or disabled id gives null.
wire::Value own_detail(store::Database& db, std::int64_t id) {
    store::Statement query = db.prepare(
        "SELECT kind, title, title_en, icon, category, content, content_en, content_ja,"
        "  content_ko"
        " FROM products WHERE id = ?1 AND enabled");
    query.bind_int(1, id);
    if (!query.step()) {
        return wire::Value(nullptr);
    }
    // A shop product with supplier bindings is offered like a social one.
    const bool bound = has_bindings(db, id);
    // The stored kind is overridden to "social" whenever bindings exist, which also decides the
    // subcategories source below.
    const std::string kind = bound ? "social" : query.column_text(0);
    return wire::Value::object({
        {"kind", wire::Value(kind)},
        {"title", wire::Value(query.column_text(1))},
        {"titleEn", rows::text_or_null(query, 2)},
        {"icon", rows::text_or_null(query, 3)},
        {"category", rows::text_or_null(query, 4)},
        {"rate", wire::Value(exchange_rate(db))},
        {"descriptionMd", wire::Value(query.column_text(5))},
        {"descriptionMdEn", rows::text_or_null(query, 6)},
        {"descriptionMdJa", rows::text_or_null(query, 7)},
        {"descriptionMdKo", rows::text_or_null(query, 8)},
        {"subcategories", bound              ? bound_subcategories(db, id)
                          : kind == "social" ? types_of(db, id)
                                             : wire::Value::array()},
    });
}

std::optional<wire::Value> partner_item(store::Database& db, std::int64_t id) {
    store::Statement query = db.prepare(
        "SELECT title, title_en, icon, category, subcategory, total_stock, min_price_cents,"
        "  max_price_cents, rating, reject_rate"
        " FROM partner_products WHERE id = ?1 AND enabled");
    query.bind_int(1, id);
    if (!query.step()) {
        return std::nullopt;
    }
    return wire::Value::object({
        {"title", wire::Value(query.column_text(0))},
        {"titleEn", rows::text_or_null(query, 1)},
        {"icon", rows::text_or_null(query, 2)},
        {"category", rows::text_or_null(query, 3)},
        {"subcategory", rows::text_or_null(query, 4)},
        {"totalStock", wire::Value(query.column_int(5))},
        {"minPrice", wire::Value(from_cents(query.column_int(6)))},
        {"maxPrice", query.column_is_null(7) ? wire::Value(nullptr)
                                             : wire::Value(from_cents(query.column_int(7)))},
        {"rating", wire::Value(query.column_double(8))},
        {"rejectRate", wire::Value(query.column_double(9))},
    });
}

}  // namespace

// No enabled filter here, unlike own_detail, so a disabled product still returns its item. Only a
// missing id gives {item: null}.
wire::Value standard_product(store::Database& db, std::int64_t id) {
    store::Statement query = db.prepare(
        "SELECT kind, title, title_en, pay_type, price_fen, origin_price_fen, content,"
        "  content_en, enabled"
        " FROM products WHERE id = ?1");
    query.bind_int(1, id);
    if (!query.step()) {
        return wire::Value::object({{"item", wire::Value(nullptr)}});
    }
    std::int64_t price_fen = query.column_int(4);
    if (query.column_text(0) == "social") {
        // For a social product price_fen is replaced with the cheapest enabled variant at the
        // current rate. With no enabled variant, value_or(0) makes the price 0.
        price_fen = usd_cents_to_fen(cheapest_variant(db, id).value_or(0), exchange_rate(db));
    }
    // A withdrawn product still names its old orders, but offers nothing.
    const std::int64_t stock = query.column_int(8) != 0 ? product_stock(db, id) : 0;
    return wire::Value::object(
        {{"item", wire::Value::object({
                      {"title", wire::Value(query.column_text(1))},
                      {"title_en", rows::text_or_null(query, 2)},
                      {"pay_type", wire::Value(query.column_text(3))},
                      {"num", wire::Value(stock)},
                      {"price", wire::Value(from_cents(price_fen))},
                      {"origin_price", wire::Value(from_cents(query.column_int(5)))},
                      {"content", wire::Value(query.column_text(6))},
                      {"content_en", rows::text_or_null(query, 7)},
                  })}});
}

// An unparsable key, an unknown or disabled own product, and an unknown or disabled partner
// listing all give null.
wire::Value product_detail(store::Database& db, std::string_view key) {
    const std::optional<ProductKey> parsed = parse_product_key(key);
    if (!parsed) {
        return wire::Value(nullptr);
    }
    if (!parsed->partner) {
        return own_detail(db, parsed->number);
    }
    std::optional<wire::Value> item = partner_item(db, parsed->number);
    if (!item) {
        return wire::Value(nullptr);
    }
    // kind is set first so that it leads the object; the partner fields are copied after it and
    // rate comes last.
    wire::Value detail = wire::Value::object({{"kind", wire::Value("partner")}});
    for (auto& member : item->members()) {
        detail.set_member(member.first, member.second);
    }
    detail.set_member("rate", wire::Value(exchange_rate(db)));
    return detail;
}

std::optional<wire::Value> partner_product(store::Database& db, std::int64_t id) {
    std::optional<wire::Value> item = partner_item(db, id);
    if (!item) {
        return std::nullopt;
    }
    return wire::Value::object(
        {{"item", std::move(*item)}, {"rate", wire::Value(exchange_rate(db))}});
}

// Checks run in this order: product enabled, then supplier bindings, which hand the whole lookup
// to find_bound_offer, then standard pricing, then the social variant.
std::variant<Offer, OfferProblem> find_offer(store::Database& db, std::int64_t product_id,
                                             const std::optional<std::string>& subcategory,
                                             std::optional<std::int64_t> variant_id, double rate) {
    store::Statement product = db.prepare(
        "SELECT kind, title, price_fen, min_qty, max_qty, delivery"
        " FROM products WHERE id = ?1 AND enabled");
    product.bind_int(1, product_id);
    if (!product.step()) {
        return OfferProblem::UnknownProduct;
    }
    if (has_bindings(db, product_id)) {
        return find_bound_offer(db, product_id, subcategory, variant_id, rate);
    }
    Offer offer;
    // A standard offer draws on the product's own pool, takes its yuan price and quantity limits
    // from the product row, and keeps step at 1.
    offer.pool.product_id = product_id;
    offer.title = product.column_text(1);
    offer.manual_delivery = product.column_text(5) == "manual";
    if (product.column_text(0) != "social") {
        offer.unit_fen = product.column_int(2);
        offer.min_qty = product.column_int(3);
        offer.max_qty = product.column_int(4);
        return offer;
    }
    if (!variant_id) {
        return OfferProblem::VariantRequired;
    }
    // Any enabled member of a listed logical variant may be ordered; members
    // of a withdrawn variant (or one still awaiting review) may not.
    store::Statement variant =
        db.prepare("SELECT v.sell_cents, v.max_per_order, t.subcategory, " +
                   std::string(kTypeTermsColumns) + ", " + effective_sourcing_sql() +
                   ", v.logical_variant_id"
                   " FROM product_variants v JOIN product_types t ON t.id = v.type_id"
                   " JOIN products p ON p.id = t.product_id" +
                   std::string(kTypeCatalogueJoins) +
                   " LEFT JOIN logical_variants lv ON lv.id = v.logical_variant_id"
                   " WHERE v.id = ?1 AND t.product_id = ?2 AND v.enabled AND " +
                   std::string(kTypeOffered) +
                   "  AND (lv.id IS NULL OR (lv.enabled AND lv.status = 'active'))");
    variant.bind_int(1, *variant_id).bind_int(2, product_id);
    // A variant that exists but belongs to a different type than the one named is refused the same
    // way as an unknown one.
    if (!variant.step() || (subcategory && *subcategory != variant.column_text(2))) {
        return OfferProblem::UnknownVariant;
    }
    offer.social = true;
    offer.pool.variant_id = variant_id;
    offer.subcategory = variant.column_text(2);
    offer.unit_usd_cents = variant.column_int(0);
    // Converted with the caller's rate, not a fresh exchange_rate read.
    offer.unit_fen = usd_cents_to_fen(*offer.unit_usd_cents, rate);
    offer.min_qty = variant.column_int(3);
    offer.step = variant.column_int(4);
    // max_per_order cannot fall below the minimum: with a console minimum of 10 and max_per_order
    // 5, max_qty becomes 10, so exactly 10 may be ordered.
    offer.max_qty = std::max(offer.min_qty, variant.column_int(1));
    // A supplier prepares a direct variant after payment.
    offer.manual_delivery = offer.manual_delivery || variant.column_text(5) == "direct";
    if (!variant.column_is_null(6)) {
        offer.logical_variant_id = variant.column_int(6);
    }
    return offer;
}

}  // namespace lumora::shop
