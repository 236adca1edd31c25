// The console's after-sales actions, as plain JSON paths:
//
//   POST /api/admin/reissue {orderId, num (1..100), note?}
//       → {ok: true} or {ok: false, error}
//   POST /api/admin/resend-kami {orderId}
//       → {ok: true, mode: "reissue" | "original"} or {ok: false, error}
//
// Both need "Authorization: Bearer <staff token>" (401 without, checked
// first) and an Idempotency-Key header (400 without): the console makes one
// key per opened dialog, and a repeat of the key gets the first answer
// without acting again (shop/reissue.hpp).
#pragma once

#include <memory>

namespace lumora::store {
class Store;
}

namespace lumora::shop {
struct OrderRuntime;
}

namespace lumora::api {

class PathTable;

// The store and the runtime must outlive the server.
void mount_admin_order_paths(PathTable& server, store::Store& store,
                             const std::shared_ptr<const shop::OrderRuntime>& runtime);

}  // namespace lumora::api
