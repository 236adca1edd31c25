// The signed-in customer's own lists, newest first and paged by cursor
// (paging.hpp):
//   account.myOrders (query) {sessionToken, limit, cursor?} → {items,
//       nextCursor}: the orders placed with the account's address (any case)
//       or while signed in, each with its product's title, title_en and
//       pay_type (empty texts when the product is gone)
//   account.ledger (query) {sessionToken, limit, cursor?} → {items,
//       nextCursor}: the balance movements {id, type, createdAt, memo, delta,
//       balanceAfter}, amounts in dollars
// nextCursor is null on the last page; limit is brought into 1..50.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "rpc/router.hpp"
#include "shop/orders.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/paging.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// Up to `limit` orders of the customer, newest first, after the cursor.
std::vector<Order> customer_orders(store::Database& db, std::int64_t customer_id,
                                   std::string_view email, const std::optional<PageCursor>& after,
                                   std::int64_t limit);

// The runtime gives the clock.
void register_account_history_procedures(rpc::Router& router,
                                         const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
