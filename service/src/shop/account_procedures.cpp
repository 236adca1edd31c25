/*
 * Registers the two account procedures on a router: account.me resolves a session token to a
 * customer and reports it, and account.logout deletes the session. Both read sessionToken through
 * session_token_of, so a missing field is BAD_REQUEST before the store is used.
 */
#include "shop/account_procedures.hpp"

#include <string>

#include "shop/account_input.hpp"

namespace lumora::shop {
namespace {

wire::Value me(std::int64_t now, const rpc::Context& ctx, const wire::Value& input) {
    const std::string token = session_token_of(rpc::InputReader(input));
    const Customer customer = signed_in_customer(store_of(ctx), token, now);
    return wire::Value::object({
        {"email", wire::Value(customer.email)},
        {"balance", wire::Value(static_cast<double>(customer.balance_cents) / 100.0)},
        {"emailVerified", wire::Value(customer.email_verified)},
        {"hasPassword", wire::Value(customer.has_password)},
    });
}

wire::Value logout(const rpc::Context& ctx, const wire::Value& input) {
    const std::string token = session_token_of(rpc::InputReader(input));
    // An empty token is already signed out, so the store is skipped and the answer is the same ok.
    if (!token.empty()) {
        store_of(ctx).with([&](store::Database& db) { delete_session(db, token); });
    }
    return wire::Value::object({{"ok", wire::Value(true)}});
}

}  // namespace

void register_account_procedures(rpc::Router& router,
                                 const std::shared_ptr<const OrderRuntime>& runtime) {
    router.query("account.me", [runtime](const rpc::Context& ctx, const wire::Value& input) {
        // The clock is read on each call, falling back to now_ms when the router was set up
        // without a runtime.
        return me(runtime ? runtime->clock() : now_ms(), ctx, input);
    });
    router.mutation("account.logout", logout);
}

}  // namespace lumora::shop
