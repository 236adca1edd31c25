// The console's procedures over sales and orders. Each one first checks the
// staff session of the call (admin_guard.hpp), before it reads its input.
//
//   orders.salesDashboard (query) {days?: 7 | 30 | 90} → admin_sales.hpp
//   orders.salesByDay (query)     {date: "YYYY-MM-DD"} → admin_sales.hpp
//   orders.onlinePresence (query) → admin_presence.hpp
//   orders.adminOrderList (query) {email?, orderId?, category?, subcategory?,
//       limit?, beforeId?} → admin_orders.hpp
//   reconcile.list (query) {channel?, fulfillStatus?, from?, to?, limit?,
//       cursor?} → reconcile.hpp
//   reconcile.detail (query) {orderId: internal id} → reconcile.hpp
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kDefaultSalesDays = 30;

void register_admin_procedures(rpc::Router& router,
                               const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
