// What a shop product priced from supplier items asks of buyers, in US cents.
//
// The selling price is the cost times the product's markup ratio; a product
// that would sell below one dollar gets one dollar added, so that cheap
// items still cover the payment fees. The list (struck-through) price is the
// cost times the origin ratio plus the same addition. An item without a
// known cost sells at its own price, listed at that price times the origin
// ratio. Halves round up to whole cents.
#pragma once

#include <cstdint>
#include <optional>

namespace lumora::shop {

inline constexpr std::int64_t kSmallPriceAddCents = 100;

struct RulePrice {
    std::int64_t sell_cents = 0;
    std::int64_t list_cents = 0;
};

RulePrice rule_price(std::optional<std::int64_t> cost_cents, std::int64_t item_sell_cents,
                     double markup_ratio, double origin_ratio);

}  // namespace lumora::shop
