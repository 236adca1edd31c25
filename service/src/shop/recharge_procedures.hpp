// Topping up the balance over RPC:
//   account.createRecharge (mutation) {sessionToken, amountUsd, payMethod
//       ("weixin" or "nowpayments"), payCurrency (crypto only)} → the payment
//       request: {order_id, pay_method, qrcode_url, pay_url, amount_cny} for
//       WeChat Pay, {order_id, pay_method, pay_address, pay_amount,
//       pay_currency, pay_network, payin_extra_id, remaining_seconds} for crypto
//   account.rechargeStatus (query) {sessionToken, orderId} → {status}: 0
//       waiting, 1 credited, 2 expired; another customer's recharge is
//       NOT_FOUND like one that does not exist
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"

namespace lumora::shop {

void register_recharge_procedures(rpc::Router& router,
                                  const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
