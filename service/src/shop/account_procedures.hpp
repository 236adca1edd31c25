// The customer's own account over RPC: who a session token belongs to, and
// signing out.
#pragma once

#include "rpc/router.hpp"

namespace lumora::shop {

// account.me (query): {sessionToken} → {email, balance (US dollars),
// emailVerified, hasPassword}; an empty, unknown or expired token is
// UNAUTHORIZED.
// account.logout (mutation): {sessionToken} → {ok: true}, whether or not the
// session still existed, so signing out twice is harmless.
void register_account_procedures(rpc::Router& router);

}  // namespace lumora::shop
