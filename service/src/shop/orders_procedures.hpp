// The purchase procedures of the RPC endpoint:
//   orders.recent (query)       the number of purchases → latest paid orders, e-mails masked
//   orders.create (mutation)    an order request → the order number and its payment request
//   orders.byOrderId (mutation) an order number → the order with its credentials, or null
//   nowpayments.payOptions (query) → the crypto currencies the shop accepts
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// How long an order waits for its payment, in minutes, by method.
inline constexpr std::string_view kWechatTimeoutKey = "order_timeout_minutes";
inline constexpr std::string_view kCryptoTimeoutKey = "crypto_order_timeout_minutes";
inline constexpr std::int64_t kDefaultWechatTimeoutMinutes = 15;
inline constexpr std::int64_t kDefaultCryptoTimeoutMinutes = 20;

// How long a payment of this kind waits, from the settings (or the
// defaults above when they are unset or unreadable). Recharges wait as
// orders do.
std::int64_t payment_window_ms(store::Database& db, bool crypto);

void register_order_procedures(rpc::Router& router,
                               const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
