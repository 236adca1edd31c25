// The console's sales figures, read from the orders: a window of shop days
// (see shop_days.hpp) ending today, and one day in detail. Amounts leave as
// yuan (fen / 100) and dollars; the store keeps whole cents throughout.
//
//   sales_dashboard → {overview: {totalCny, totalUsd, totalOrders, avgCny,
//       buyers, todayCny, todayOrders, yestCny}, trend: [{date, cny,
//       orders}] (days with sales only), byProduct: [{title, cny, qty,
//       orders}], byPayment / byFulfill: [{key, cny, orders}], topBuyers:
//       [{email, orders, cny, lastAt}]}
//   sales_by_day → {overview: {cny, orders, avgCny, buyers}, orders:
//       [{orderId, createdAt, title, email, num, cny}]}
#pragma once

#include <cstdint>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// The best sellers and buyers the dashboard lists.
inline constexpr int kSalesTopRows = 10;
// A day's detail lists at most this many orders, oldest first.
inline constexpr int kSalesDayRows = 500;

// `days` shop days up to and including the one that holds `now`.
wire::Value sales_dashboard(store::Database& db, std::int64_t days, std::int64_t now);

// The shop day that starts at `day_start` (see parse_shop_day).
wire::Value sales_by_day(store::Database& db, std::int64_t day_start);

}  // namespace lumora::shop
