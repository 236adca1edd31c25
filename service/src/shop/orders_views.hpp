// How orders look from the storefront: the answers of orders.create,
// orders.byOrderId and orders.recent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shop/orders.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// {order_id, product_id, num, email, price, payment_usd, status, kami,
//  fulfill_status, payment, created_at}: prices in yuan, payment_usd 0 for a
// yuan order, created_at as ISO text. A completed delivery shows no
// fulfill_status (the credentials speak for it); neither does an unpaid order.
wire::Value order_answer(const Order& order);

// The delivery state as the storefront shows it: "processing", "failed" or
// "refunded"; null once delivered (the credentials speak for it) and while
// unpaid.
wire::Value visible_fulfilment(const Order& order);

// The crypto part of a payment request: {order_id, pay_address, pay_amount,
// pay_currency, pay_network, payin_extra_id, remaining_seconds}.
wire::Value crypto_request_answer(std::string_view order_id, const CryptoPayment& crypto,
                                  std::int64_t remaining_ms);

// What the payment dialog needs: for WeChat Pay {order_id, qrcode_url,
// pay_url}; for crypto {order_id, pay_address, pay_amount, pay_currency,
// pay_network, payin_extra_id, remaining_seconds}.
wire::Value created_answer(const Order& order, std::string_view service_origin, std::int64_t now);

// The latest paid orders, newest first: [{email, num, product: {title,
// title_en}}] with the e-mail masked.
wire::Value recent_purchases(store::Database& db, std::int64_t limit);

// "zh***@qq.com" for "zhangwei@qq.com": enough to look lively, too little to
// identify anyone.
std::string mask_email(std::string_view email);

}  // namespace lumora::shop
