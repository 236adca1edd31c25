// Staff sign-in handed over from another window (shop/admin_handoff.hpp):
//
//   GET  /api/auth/lark/login?callbackUrl=/api/admin/lark-handoff?state=<uuid>
//       with --demo: a page where a person picks the staff account that
//       approves the sign-in; without: 503 {"error": "飞书登录未配置"},
//       since no Lark application is configured for the stand-in
//   POST /api/auth/lark/approve (form: state, adminId), --demo only
//       → parks the account under the state, 303 to the callback
//   GET  /api/admin/lark-handoff?state=<uuid> → a page saying the sign-in is
//       done and the window can be closed
//   POST /api/admin/lark-token {state} → {token, email} once after approval;
//       {} until then and ever after (the console keeps polling)
#pragma once

#include "api/admin_auth_paths.hpp"

namespace lumora::api {

// The store must outlive the server.
void mount_admin_lark_paths(PathTable& server, store::Store& store, bool demo, AdminClock clock);

}  // namespace lumora::api
