// Signing in over RPC (all mutations):
//   account.requestLoginCode {email, locale} → {email}
//   account.verifyLoginCode {email, code} → {token, email}
//   account.loginWithPassword {email, password} → {token, email}
//   account.requestPasswordReset {email, locale} → {email}
//   account.resetPassword {email, code, newPassword} → {token, email}
//   account.setPassword {sessionToken, newPassword, currentPassword?} → {ok: true}
#pragma once

#include <memory>

#include "rpc/error.hpp"
#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/sign_in.hpp"

namespace lumora::shop {

// What the page is told about a refused sign-in: the code (and with it the
// HTTP status) and the message shown to the person.
rpc::Error sign_in_error(const SignInRefusal& refusal);

// The runtime gives the clock.
void register_sign_in_procedures(rpc::Router& router,
                                 const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
