// The customer's own account over RPC: who a session token belongs to, and
// signing out.
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"

namespace lumora::shop {

// account.me (query): {sessionToken} → {email, balance (US dollars),
// emailVerified, hasPassword}; an empty, unknown or expired token is
// UNAUTHORIZED.
// account.logout (mutation): {sessionToken} → {ok: true}, whether or not the
// session still existed, so signing out twice is harmless.
// Sessions are checked against the runtime's clock, or the system's without one.
void register_account_procedures(rpc::Router& router,
                                 const std::shared_ptr<const OrderRuntime>& runtime = nullptr);

}  // namespace lumora::shop
