#include "shop/account_procedures.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "rpc/error.hpp"
#include "rpc/input_reader.hpp"
#include "shop/customers.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {

// Generous next to the 64 characters a real token has; anything longer is
// not a token of ours and is refused before it is hashed.
constexpr std::size_t kMaxTokenChars = 256;

// A token may be empty (the page's signed-out state) but must be text.
std::string session_token(const wire::Value& input) {
    const rpc::InputReader in(input);
    in.require_object();
    std::optional<std::string> token = in.optional_string("sessionToken", kMaxTokenChars);
    if (!token) {
        throw rpc::Error("BAD_REQUEST", "缺少字段 sessionToken");
    }
    return std::move(*token);
}

store::Store& store_of(const rpc::Context& ctx) {
    if (ctx.store == nullptr) {
        throw std::logic_error("account procedures need the store");
    }
    return *ctx.store;
}

wire::Value me(const rpc::Context& ctx, const wire::Value& input) {
    const std::string token = session_token(input);
    std::optional<Customer> customer;
    if (!token.empty()) {
        customer = store_of(ctx).with(
            [&](store::Database& db) { return customer_for_token(db, token, now_ms()); });
    }
    if (!customer) {
        throw rpc::Error("UNAUTHORIZED", "登录已失效，请重新登录");
    }
    return wire::Value::object({
        {"email", wire::Value(customer->email)},
        {"balance", wire::Value(static_cast<double>(customer->balance_cents) / 100.0)},
        {"emailVerified", wire::Value(customer->email_verified)},
        {"hasPassword", wire::Value(customer->has_password)},
    });
}

wire::Value logout(const rpc::Context& ctx, const wire::Value& input) {
    const std::string token = session_token(input);
    if (!token.empty()) {
        store_of(ctx).with([&](store::Database& db) { delete_session(db, token); });
    }
    return wire::Value::object({{"ok", wire::Value(true)}});
}

}  // namespace

void register_account_procedures(rpc::Router& router) {
    router.query("account.me", me);
    router.mutation("account.logout", logout);
}

}  // namespace lumora::shop
