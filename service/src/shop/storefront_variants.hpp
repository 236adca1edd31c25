// What a social product's type offers buyers: one variant per listed logical
// variant, shown through the member an order would draw from.
//
// A logical variant is listed while it is enabled, active (not a grouping
// awaiting review) and has an enabled member in the type. Its `externalId`
// is the first enabled member in priority order whose pool has lines (else
// the primary), so an order lands on a pool that can deliver. Names and
// descriptions are the variant's own where staff set them, else that
// member's; the price is that member's. An item without a logical variant
// row is offered on its own, as before variants were grouped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

struct TypeOffers {
    wire::Value variants = wire::Value::array();
    std::int64_t cheapest_cents = 0;  // of the variants shown; 0 without any
    std::optional<std::int64_t> cheapest_origin_cents;
    std::int64_t stock = 0;
};

TypeOffers storefront_variants(store::Database& db, std::int64_t type_id);

// SQL for a supplier item's effective sourcing mode, over `v`
// (product_variants) LEFT JOINed with `lv` (its logical variant): the
// variant's own mode, else its subcategory's; an item without a variant row
// keeps its own.
std::string effective_sourcing_sql();

}  // namespace lumora::shop
