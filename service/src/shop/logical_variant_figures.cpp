/*
 * Works out a logical variant's cost basis and stock totals from its stored members.
 * logical_variant_figures reads the variant's pricing mode and manual figure. In one pass it sums
 * member stock and collects the enabled members' costs, then hands those costs to
 * cost_basis_cents.
 */
#include "shop/logical_variant_figures.hpp"

#include <algorithm>

namespace lumora::shop {

std::optional<std::int64_t> cost_basis_cents(std::string_view pricing_mode,
                                             std::vector<std::int64_t> costs,
                                             std::optional<std::int64_t> manual_cents) {
    if (pricing_mode == "manual") {
        // The manual figure wins even when members have costs, and it may be empty.
        return manual_cents;
    }
    if (costs.empty()) {
        return std::nullopt;
    }
    std::sort(costs.begin(), costs.end());
    if (pricing_mode == "min") {
        return costs.front();
    }
    if (pricing_mode == "median") {
        // The lower middle: 4 sorted costs give index 1, the second cheapest, and 3 give index 1,
        // the true median.
        return costs[(costs.size() - 1) / 2];
    }
    // Any other mode, the default "max" included, takes the dearest cost.
    return costs.back();
}

LogicalVariantFigures logical_variant_figures(store::Database& db, std::int64_t id) {
    LogicalVariantFigures figures;
    store::Statement variant =
        db.prepare("SELECT pricing_mode, manual_cost_cents FROM logical_variants WHERE id = ?1");
    variant.bind_int(1, id);
    if (!variant.step()) {
        return figures;
    }
    const std::string mode = variant.column_text(0);
    const std::optional<std::int64_t> manual =
        variant.column_is_null(1) ? std::nullopt
                                  : std::optional<std::int64_t>(variant.column_int(1));

    store::Statement members = db.prepare(
        "SELECT v.cost_cents, v.enabled, v.direct_stock,"
        "  (SELECT COUNT(*) FROM stock_items s WHERE s.variant_id = v.id"
        "   AND s.state = 'available')"
        " FROM product_variants v WHERE v.logical_variant_id = ?1");
    members.bind_int(1, id);
    std::vector<std::int64_t> costs;
    while (members.step()) {
        ++figures.member_count;
        figures.stock_pool += members.column_int(3);
        // Disabled members still count toward member_count and stock_pool but add no direct stock
        // or cost.
        if (members.column_int(1) == 0) {
            continue;
        }
        figures.stock_direct += members.column_int(2);
        if (!members.column_is_null(0)) {
            costs.push_back(members.column_int(0));
        }
    }
    if (!costs.empty()) {
        figures.min_cost_cents = *std::min_element(costs.begin(), costs.end());
        figures.max_cost_cents = *std::max_element(costs.begin(), costs.end());
    }
    figures.price_cost_cents = cost_basis_cents(mode, std::move(costs), manual);
    return figures;
}

}  // namespace lumora::shop
