// The partner marketplace over plain JSON, with the stand-in's own payment
// page for its orders:
//
//   POST /api/accsmarket/order {productId, quantity, email, paymentSystem}
//       Idempotency-Key: optional, 1-128 visible ASCII characters
//     → 200 {"paymentUrl", "orderId"}; 400/404 {"error"}; 422 {"error"} for
//       a key reused with another order. The same key from the same address
//       answers the first order again.
//   GET  /api/accsmarket/pay/<order> → the payment page (HTML)
//   POST /api/accsmarket/pay/<order> (a form, only with --demo) → marks the
//       order paid and sends the browser back to the page (303)
//   POST /api/accsmarket/products/partners {productId: a variant's
//       externalId} → {"stock", "degraded": false}; 404 with "error" for an
//       unknown variant. With a staff token: the console's stock refresh
//       (logical_variant_paths.hpp).
#pragma once

#include <memory>

#include "shop/orders_runtime.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

inline constexpr std::string_view kPartnerPayPath = "/api/accsmarket/pay/";

// The store must outlive the server.
void mount_partner_paths(PathTable& server, store::Store& store,
                         const std::shared_ptr<const shop::OrderRuntime>& runtime, bool demo);

}  // namespace lumora::api
