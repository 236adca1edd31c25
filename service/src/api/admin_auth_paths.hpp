// Staff sign-in over plain JSON paths (no sealing; the console reaches them
// with ordinary fetch requests):
//
//   POST /api/admin/login {username, password} or {email, code}
//       → {token, email}; refused: 400, 401 or 429 with {error}
//   POST /api/admin/send-code {email, locale} → {ok: true}, whether or not
//       the address is staff; 429 {error} when a code went out under a
//       minute ago
//   POST /api/admin/logout with "Authorization: Bearer <token>" → ends that
//       session, {ok: true}; 401 {error} without a live token
//   POST /api/dev/admin-session {email?} → {token, email} for the demo staff
//       account or the one named; only with --demo
//
// and the hand-off paths of admin_lark_paths.hpp. Tokens, codes and
// passwords are never logged: the request log names only method, path and
// status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "shop/admin_accounts.hpp"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

using AdminClock = std::function<std::int64_t()>;

// The store must outlive the server.
void mount_admin_auth_paths(PathTable& server, store::Store& store, bool demo, AdminClock clock);

// The first step of every staff-only plain path: the account behind the
// request's bearer token, or nothing after answering 401
// {"error": "未登录或登录已过期"}.
std::optional<shop::Admin> require_admin(store::Store& store, const httplib::Request& req,
                                         httplib::Response& res, std::int64_t now);

}  // namespace lumora::api
