// The settings panel's plain staff paths:
//
//   POST /api/admin/proxy/invalidate → {ok: true}
//       A hint after a proxy save to drop cached proxy state. The proxy is
//       configuration only here (nothing dials out through it), so there is
//       no state to drop.
//   POST /api/admin/support-im-test → {lark, telegram}
//       Each {configured, ok, target, detail, code?}; see
//       shop/support_integration.hpp.
//
// Both answer 401 {"error": "未登录或登录已过期"} without a live staff session.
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
void mount_settings_admin_paths(PathTable& server, store::Store& store,
                                const std::shared_ptr<const shop::OrderRuntime>& runtime);

}  // namespace lumora::api
