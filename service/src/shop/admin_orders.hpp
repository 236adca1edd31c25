// The console's order list: every order, newest first, with its reissues.
//
//   admin_order_list → {rows: [{orderId, email, productTitle, subcategory,
//       num, paymentUsd, price, status, createdAt, isAccs, records}],
//       nextCursor, hasMore}
//
// `price` is the order's amount in yuan and `paymentUsd` what a dollar
// payment brought (0 for yuan); `status` is 0 awaiting payment, 1 paid,
// 2 expired, 3 delivered. Pages are cut by the internal order id: the
// cursor is the last row's id, and the next page holds older ids only, so
// orders placed meanwhile never push a row onto two pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kAdminPageDefault = 20;
inline constexpr std::int64_t kAdminPageMax = 100;

struct AdminOrderFilter {
    std::optional<std::string> email;     // part of the address, any case
    std::optional<std::string> order_id;  // the whole order number
    std::optional<std::string> category;
    std::optional<std::string> subcategory;
    std::int64_t limit = kAdminPageDefault;
    std::optional<std::int64_t> before_id;
};

wire::Value admin_order_list(store::Database& db, const AdminOrderFilter& filter);

// The reissues of an order, oldest first: [{id, status, num, source,
// created_at, operator, reissue_order_id?, accs_note?, note?, error?,
// kami}].
wire::Value reissue_records(store::Database& db, std::int64_t order_ref);

}  // namespace lumora::shop
