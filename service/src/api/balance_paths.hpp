// Buying with the balance over plain JSON:
//
//   POST /api/orders/balance {sessionToken, productId, num, subcategory,
//       variantExternalId, logicalVariantId?, locale}
//       Idempotency-Key: optional, 1-128 visible ASCII characters
//     → 200 {"order_id", "processing"}
//     → 401 {"code": "unauthorized", "error"}, 402 {"code":
//       "insufficient_balance", "error"}, 400 {"error"} for anything the
//       offer does not allow or a malformed key, 422 {"error"} for a key
//       reused with another purchase.
//   Members the page may add (a price, a total) are ignored: the charge is
//   the catalogue's.
#pragma once

#include <memory>

#include "shop/orders_runtime.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

// The store must outlive the server.
void mount_balance_paths(PathTable& server, store::Store& store,
                         const std::shared_ptr<const shop::OrderRuntime>& runtime);

}  // namespace lumora::api
