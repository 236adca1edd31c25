// The plain JSON paths of the purchase road:
//
//   POST /api/orders/settle-wx {"orderId"} → {"ok": true, "status"}
//       asks after a WeChat payment; the order moves on if it is due (paid,
//       or timed out). 404 for an unknown order.
//   GET  /api/orders/wx-qr/<code>.svg → the payment's QR picture
//   POST /api/dev/orders/pay {"orderId"} → {"ok": true, "status": 1,
//       "fulfill_status"}; only with --demo: stands in for the payment
//       provider and marks a waiting order paid at once (409 when it is
//       already paid or has timed out).
//   POST /api/dev/orders/deliver {"orderId"} → {"ok": true, "fulfill_status"};
//       only with --demo: stands in for staff and delivers a processing
//       order now ("delivered", or "failed" when its stock went missing;
//       409 when the order is not processing).
#pragma once

#include <memory>

#include "shop/orders_runtime.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

// The store must outlive the server. The development path exists only when
// demo is set.
void mount_order_paths(PathTable& server, store::Store& store,
                       const std::shared_ptr<const shop::OrderRuntime>& runtime, bool demo);

}  // namespace lumora::api
