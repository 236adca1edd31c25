#include "shop/product_pricing.hpp"

#include <cmath>

namespace lumora::shop {
namespace {

// Ratios are kept to four decimals and applied in integers, so that 1.15 ×
// 10 cents is 11.5 and rounds up, as it would on paper.
constexpr std::int64_t kRatioScale = 10'000;

std::int64_t scaled(double ratio) { return std::llround(ratio * kRatioScale); }

std::int64_t times(std::int64_t cents, double ratio) {
    return (cents * scaled(ratio) + kRatioScale / 2) / kRatioScale;
}

}  // namespace

RulePrice rule_price(std::optional<std::int64_t> cost_cents, std::int64_t item_sell_cents,
                     double markup_ratio, double origin_ratio) {
    if (!cost_cents) {
        return {item_sell_cents, times(item_sell_cents, origin_ratio)};
    }
    std::int64_t sell = times(*cost_cents, markup_ratio);
    const std::int64_t added = sell < kSmallPriceAddCents ? kSmallPriceAddCents : 0;
    sell += added;
    return {sell, times(*cost_cents, origin_ratio) + added};
}

}  // namespace lumora::shop
