/*
 * Serves the staff sign-in paths: login by password or by emailed code, sending that code, logout,
 * and a demo-only path that opens a session without credentials. The sign-in handlers read a
 * size-capped JSON object body and check its members, answering 400 themselves before any store
 * work. They then run one shop call inside store.with and write either the {token, email} pair or
 * a refusal mapped to its HTTP status. require_admin is the shared gate for staff-only paths, and
 * mount_admin_auth_paths binds every handler to the same store and its own copy of the clock
 * before mounting the hand-off paths.
 */
#include "api/admin_auth_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "api/admin_lark_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/admin_guard.hpp"
#include "shop/admin_sessions.hpp"
#include "shop/admin_sign_in.hpp"
#include "shop/customers.hpp"
#include "shop/sign_in_procedures.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

// Sign-in bodies over 4 KiB are refused by json_object_body, which answers the request itself; the
// password, code and locale caps bound the members inside.
constexpr std::size_t kMaxSignInBodyBytes = std::size_t{4} * 1024;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxCodeBytes = 32;
constexpr std::size_t kMaxLocaleBytes = 16;

// A missing header gives nothing rather than empty text, so callers can pass its absence on as
// nullopt.
std::optional<std::string> authorization_field(const httplib::Request& req) {
    if (!req.has_header("Authorization")) {
        return std::nullopt;
    }
    return req.get_header_value("Authorization");
}

// The HTTP status comes from the rpc error table for the refusal's code, and the error text from
// the error's message.
void write_refusal(httplib::Response& res, const shop::SignInRefusal& refusal) {
    const rpc::Error error = shop::sign_in_error(refusal);
    write_json_error(res, rpc::info(error.code()).http_status, error.what());
}

void write_signed_in(httplib::Response& res,
                     const std::variant<shop::SignedIn, shop::SignInRefusal>& result) {
    if (const auto* refusal = std::get_if<shop::SignInRefusal>(&result)) {
        write_refusal(res, *refusal);
        return;
    }
    const shop::SignedIn& done = std::get<shop::SignedIn>(result);
    write_json_ok(res, {{"token", done.token}, {"email", done.email}});
}

// The member as a normalised, plausible address; nothing after answering 400.
std::optional<std::string> address_member(const nlohmann::json& body, std::string_view name,
                                          httplib::Response& res) {
    // A missing member is normalised as empty text before the plausibility check; only a plausible
    // address is returned.
    std::string email =
        shop::normalize_email(json_text_member(body, name, shop::kMaxEmailLength).value_or(""));
    if (!shop::is_plausible_email(email)) {
        write_json_error(res, 400, "邮箱格式不正确");
        return std::nullopt;
    }
    return email;
}

void login(store::Store& store, const AdminClock& clock, const httplib::Request& req,
           httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxSignInBodyBytes);
    if (!body) {
        return;
    }
    // Either password-form member picks the password route, so a body with username alone ends in
    // the missing-password 400 rather than falling through to the code route.
    if (body->contains("username") || body->contains("password")) {
        // Passwords are taken as typed: spaces at either end are part of them.
        const std::optional<std::string> password =
            json_text_member(*body, "password", kMaxPasswordBytes);
        // The address is checked before the password, so a malformed address answers first even
        // when the password is missing too.
        const std::optional<std::string> email = address_member(*body, "username", res);
        if (!email) {
            return;
        }
        if (!password) {
            write_json_error(res, 400, "请输入密码");
            return;
        }
        // The clock is read once, inside the store call, so the whole sign-in sees a single time.
        write_signed_in(res, store.with([&](store::Database& db) {
            return shop::admin_sign_in_with_password(db, *email, *password, clock());
        }));
        return;
    }
    // Reached only when neither username nor password is present.
    if (!body->contains("email")) {
        write_json_error(res, 400, "请求体必须带 username 和 password，或 email 和 code");
        return;
    }
    const std::optional<std::string> email = address_member(*body, "email", res);
    if (!email) {
        return;
    }
    const std::optional<std::string> code = json_text_member(*body, "code", kMaxCodeBytes);
    if (!code) {
        write_json_error(res, 400, "请输入验证码");
        return;
    }
    write_signed_in(res, store.with([&](store::Database& db) {
        return shop::admin_sign_in_with_code(db, *email, *code, clock());
    }));
}

void send_code(store::Store& store, const AdminClock& clock, const httplib::Request& req,
               httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxSignInBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> email = address_member(*body, "email", res);
    if (!email) {
        return;
    }
    // The mail texts fall back to Chinese for a locale they do not know.
    const std::string locale = json_text_member(*body, "locale", kMaxLocaleBytes).value_or("zh");
    // No refusal means the request was accepted; a refusal goes out through the same status
    // mapping as sign-in.
    const std::optional<shop::SignInRefusal> refusal = store.with(
        [&](store::Database& db) { return shop::request_admin_code(db, *email, locale, clock()); });
    if (refusal) {
        write_refusal(res, *refusal);
        return;
    }
    write_json_ok(res, {{"ok", true}});
}

void logout(store::Store& store, const AdminClock& clock, const httplib::Request& req,
            httplib::Response& res) {
    // The token must be live before anything is revoked, so a stale or missing token gets 401 and
    // no database write.
    if (!require_admin(store, req, res, clock())) {
        return;
    }
    // require_admin returns the account, not the token, so the token is pulled out of the header a
    // second time, trimmed and without its bearer prefix.
    const std::string field = authorization_field(req).value_or("");
    const std::string_view token = util::bearer_token(util::trimmed(field)).value_or("");
    // Revocation runs in its own transaction, committed before the 200 is written.
    store.with([&](store::Database& db) {
        store::Transaction tx(db);
        shop::revoke_admin_session(db, token);
        tx.commit();
    });
    write_json_ok(res, {{"ok", true}});
}

void dev_session(store::Store& store, const AdminClock& clock, const httplib::Request& req,
                 httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxSignInBodyBytes);
    if (!body) {
        return;
    }
    // Without an email member the demo staff address is used; with one, it must pass the same
    // address check as sign-in.
    std::string email(shop::kDemoAdminEmail);
    if (body->contains("email")) {
        const std::optional<std::string> named = address_member(*body, "email", res);
        if (!named) {
            return;
        }
        email = *named;
    }
    const std::optional<shop::SignedIn> done =
        store.with([&](store::Database& db) -> std::optional<shop::SignedIn> {
            const std::optional<shop::Admin> admin = shop::find_admin_by_email(db, email);
            // A missing account and a session that could not be opened both end in the 404 below.
            return admin ? shop::open_admin_session(db, admin->id, clock()) : std::nullopt;
        });
    if (!done) {
        write_json_error(res, 404, "没有这个管理员账号");
        return;
    }
    write_json_ok(res, {{"token", done->token}, {"email", done->email}});
}

}  // namespace

// The view handed on points into field, which lives until this call returns.
std::optional<shop::Admin> require_admin(store::Store& store, const httplib::Request& req,
                                         httplib::Response& res, std::int64_t now) {
    const std::optional<std::string> field = authorization_field(req);
    std::optional<shop::Admin> admin = shop::admin_for_authorization(
        store, field ? std::optional<std::string_view>(*field) : std::nullopt, now);
    if (!admin) {
        write_json_error(res, 401, shop::kAdminSignInNeeded);
    }
    return admin;
}

void mount_admin_auth_paths(PathTable& server, store::Store& store, bool demo, AdminClock clock) {
    // Each bound handler keeps store by reference and its own copy of clock; clock is moved into
    // the hand-off paths only after these copies are taken.
    const auto bind = [&store, clock](auto handler) {
        return [&store, clock, handler](const httplib::Request& req, httplib::Response& res) {
            handler(store, clock, req, res);
        };
    };
    server.Post("/api/admin/login", bind(login));
    server.Post("/api/admin/send-code", bind(send_code));
    server.Post("/api/admin/logout", bind(logout));
    // The credential-free session path is mounted only in demo mode.
    if (demo) {
        server.Post("/api/dev/admin-session", bind(dev_session));
    }
    mount_admin_lark_paths(server, store, demo, std::move(clock));
}

}  // namespace lumora::api
