/*
 * Turns the raw input and context of account procedures into checked values. Each helper throws an
 * rpc::Error that the page can show, except a missing store, which is a std::logic_error.
 * signed_in_customer expects a token already passed through session_token_of, and looks it up
 * inside a single store.with call.
 */
#include "shop/account_input.hpp"

#include <array>
#include <optional>
#include <stdexcept>

#include "rpc/error.hpp"

namespace lumora::shop {

store::Store& store_of(const rpc::Context& ctx) {
    if (ctx.store == nullptr) {
        throw std::logic_error("account procedures need the store");
    }
    return *ctx.store;
}

std::string session_token_of(const rpc::InputReader& in) {
    in.require_object();
    // An empty token is returned as it is. signed_in_customer and logout each treat it as signed
    // out without touching the store.
    std::optional<std::string> token = in.optional_string("sessionToken", kMaxTokenChars);
    if (!token) {
        throw rpc::Error("BAD_REQUEST", "缺少字段 sessionToken");
    }
    return std::move(*token);
}

Customer signed_in_customer(store::Store& store, std::string_view token, std::int64_t now) {
    std::optional<Customer> customer;
    // An empty token skips the lookup entirely, so it never reaches the store and ends below as
    // UNAUTHORIZED.
    if (!token.empty()) {
        customer =
            store.with([&](store::Database& db) { return customer_for_token(db, token, now); });
    }
    if (!customer) {
        throw rpc::Error("UNAUTHORIZED", "登录已失效，请重新登录");
    }
    return std::move(*customer);
}

std::string email_of(const rpc::InputReader& in, std::string_view field) {
    std::string email = normalize_email(in.require_string(field, kMaxEmailLength));
    if (!is_plausible_email(email)) {
        throw rpc::Error("BAD_REQUEST", "邮箱格式不正确");
    }
    return email;
}

std::string locale_of(const rpc::InputReader& in) {
    static constexpr std::array<std::string_view, 4> kLocales{"zh", "en", "ja", "ko"};
    // The match is exact and case-sensitive, so "EN" or "en-US" falls back to "zh" just as a
    // missing field does.
    const std::optional<std::string> asked = in.optional_string("locale", 16);
    for (const std::string_view locale : kLocales) {
        if (asked && *asked == locale) {
            return std::string(locale);
        }
    }
    return "zh";
}

}  // namespace lumora::shop
