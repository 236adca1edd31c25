// How the storefront offers a shop product that has supplier bindings.
//
// Such a product sells the supplier items of its bindings as a product with
// types and variants: each bound subcategory (every enabled one of the
// platform for a binding without one) is a type, each bound logical variant
// (every enabled one of the subcategory for a binding without one) a
// variant, priced by the product's ratios over the variant's cost basis
// (product_pricing.hpp). An order names one member item of a bound variant
// and draws from that item's own pool in the platform's base product.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shop/catalogue_products.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// A subcategory the bindings sell and the logical variants bound in it, in
// the order the bindings name them (the primary binding's first).
struct BoundType {
    std::string category;
    std::string subcategory;
    std::vector<std::int64_t> variants;
};

bool has_bindings(store::Database& db, std::int64_t product_id);

std::vector<BoundType> bound_types(store::Database& db, std::int64_t product_id);

// The detail's `subcategories` of a bound product: the storefront's fields
// of a type and its variants, and the console's cost and stock figures.
wire::Value bound_subcategories(store::Database& db, std::int64_t product_id);

// What the catalogue lists for a bound product: its cheapest and dearest
// variant in US cents (0 without any) and the stock of all of them.
struct BoundSummary {
    std::int64_t min_cents = 0;
    std::int64_t max_cents = 0;
    std::int64_t stock = 0;
};
BoundSummary bound_summary(store::Database& db, std::int64_t product_id);

// find_offer for a bound product: the item must be an enabled member of a
// bound variant (and of the type, when one is named).
std::variant<Offer, OfferProblem> find_bound_offer(store::Database& db, std::int64_t product_id,
                                                   const std::optional<std::string>& subcategory,
                                                   std::optional<std::int64_t> variant_id,
                                                   double rate);

}  // namespace lumora::shop
