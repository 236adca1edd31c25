// The plain JSON paths of balance recharges:
//
//   POST /api/recharge/settle {"sessionToken", "orderId"} → {"ok": true,
//       "status"}: asks after the payment and credits the balance when it
//       came (0 waiting, 1 credited, 2 expired). 401 without a live session;
//       404 for a recharge that does not exist or is someone else's.
//   POST /api/dev/recharges/pay {"orderId"} → {"ok": true, "status": 1}; only
//       with --demo: stands in for the payment provider (409 when the
//       recharge was already paid or has expired).
#pragma once

#include <memory>

#include "shop/orders_runtime.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

// The store must outlive the server.
void mount_recharge_paths(PathTable& server, store::Store& store,
                          const std::shared_ptr<const shop::OrderRuntime>& runtime, bool demo);

}  // namespace lumora::api
