// Reconciling orders delivered by live purchase at the account supplier
// ("direct" variants): what the buyer paid against what the purchase cost,
// in US dollars.
//
//   reconcile_list → {items: [{id, orderId, email, productTitle?, num,
//       paymentType, fulfillStatus, sellUsd, costUsd?, profitUsd?,
//       accsPlatformOrder?, createdAt}], summary? (first page only:
//       {orderCount, sellTotal, costTotal, profitTotal} over the whole
//       filter), nextCursor? (absent on the last page)}
//   reconcile_detail → {snapshot?: {costUsd, supplierOrderNo?},
//       supplierOrders: [...]} or nothing for an order that is not direct
//
// The sell price is the dollar payment, or the yuan amount at the shop's
// rate. The cost is the purchase's snapshot, or else what the purchases
// still linked to the order paid; an order with neither has no cost and no
// profit, and counts in the summary's sell total only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

struct ReconcileFilter {
    std::optional<std::string> channel;         // a payment key (admin_order_keys.hpp)
    std::optional<std::string> fulfill_status;  // processing, delivered, failed, refunded
    std::optional<std::int64_t> from;           // start of the first shop day
    std::optional<std::int64_t> to;             // start of the last shop day
    std::int64_t limit = 20;
    std::optional<std::int64_t> cursor;  // the previous page's last internal id
};

wire::Value reconcile_list(store::Database& db, const ReconcileFilter& filter);

std::optional<wire::Value> reconcile_detail(store::Database& db, std::int64_t order_ref);

}  // namespace lumora::shop
