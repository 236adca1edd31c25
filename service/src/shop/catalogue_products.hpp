// One product at a time: the answers of the product and order pages, and
// the terms on which an order may buy it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shop/stock.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// products.byId: {item: {title, title_en, pay_type, num, price, origin_price,
// content, content_en}} with yuan prices, or {item: null}. A social product
// answers too (priced at its cheapest variant), because order pages name
// every bought product through this call.
wire::Value standard_product(store::Database& db, std::int64_t id);

// unifiedProducts.baseProductDetail for a route key: kind "standard" or
// "social" (with its types and variants), "partner" for a partner listing;
// null for an unknown or hidden product.
wire::Value product_detail(store::Database& db, std::string_view key);

// unifiedProducts.byId: {item, rate} of a partner listing, or nothing.
std::optional<wire::Value> partner_product(store::Database& db, std::int64_t id);

// What one unit costs and how many one order may take.
struct Offer {
    PoolRef pool;
    bool social = false;
    std::string title;
    std::string subcategory;  // the type of a social product; empty otherwise
    std::int64_t unit_fen = 0;
    // Social products are priced in dollars; the yuan price follows the rate.
    std::optional<std::int64_t> unit_usd_cents;
    std::int64_t min_qty = 1;
    std::int64_t max_qty = 1;
    std::int64_t step = 1;
    bool manual_delivery = false;
    // The grouping of a social variant, which an order may name as well.
    std::optional<std::int64_t> logical_variant_id;
};

enum class OfferProblem {
    UnknownProduct,   // missing or disabled
    VariantRequired,  // a social product was ordered without a variant
    UnknownVariant,   // not a variant of that product (and type), or disabled
};

// The offer an order names: a standard product, or a variant of a social
// product (the type, when given, must be the variant's own).
std::variant<Offer, OfferProblem> find_offer(store::Database& db, std::int64_t product_id,
                                             const std::optional<std::string>& subcategory,
                                             std::optional<std::int64_t> variant_id, double rate);

}  // namespace lumora::shop
