// The figures of a logical variant that both the console and the storefront
// read: the cost basis its selling price is made from, and its stock.
//
// Costs are the enabled members' costs in US cents. The cost basis follows the
// variant's pricing mode: the dearest member ("max", the default, so that
// failing over to a dearer supplier never sells at a loss), the cheapest
// ("min"), the median ("median"; the lower middle of an even count) or the
// staff's own figure ("manual"; none until one is set).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

struct LogicalVariantFigures {
    std::optional<std::int64_t> price_cost_cents;
    std::optional<std::int64_t> min_cost_cents;
    std::optional<std::int64_t> max_cost_cents;
    std::int64_t stock_pool = 0;    // available lines in the members' own pools
    std::int64_t stock_direct = 0;  // what enabled members' suppliers report live
    std::int64_t member_count = 0;
};

// The cost basis of `costs` under `pricing_mode`; nothing without costs (or,
// in "manual", without a manual figure).
std::optional<std::int64_t> cost_basis_cents(std::string_view pricing_mode,
                                             std::vector<std::int64_t> costs,
                                             std::optional<std::int64_t> manual_cents);

// The figures of logical variant `id` as stored now (all zero for an unknown id).
LogicalVariantFigures logical_variant_figures(store::Database& db, std::int64_t id);

}  // namespace lumora::shop
