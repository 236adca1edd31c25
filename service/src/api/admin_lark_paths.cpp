/*
 * Serves the hand-off sign-in, where another window approves a console sign-in and the console
 * then collects the token. The approval page reads a state out of the callback URL and offers one
 * form per active staff account. Posting a form parks that account under the state and redirects
 * to the callback, whose page only confirms. Meanwhile the console polls the token path, which
 * hands over {token, email} through take_handoff and otherwise answers an empty object. Every path
 * validates the state before using it, and the approval paths are mounted only in demo mode.
 */
#include "api/admin_lark_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/mail_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/admin_handoff.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

// Token bodies over 1 KiB are refused, and the state member is capped at 64 bytes before
// shop::handoff_state sees it.
constexpr std::size_t kMaxTokenBodyBytes = 1024;
constexpr std::size_t kMaxStateBytes = 64;

// The one parameter of that name, or nothing when it is missing or repeated.
std::optional<std::string> single_param(const httplib::Request& req, const std::string& name) {
    // For example ?state=a&state=b counts two values and is refused like a missing one, so no
    // value is picked from an ambiguous request.
    if (req.get_param_value_count(name) != 1) {
        return std::nullopt;
    }
    return req.get_param_value(name);
}

void approval_page(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    // The state is taken out of the callback URL, not from a parameter of its own; an unusable
    // callback or no state in it gives 400.
    const std::optional<std::string> callback = single_param(req, "callbackUrl");
    const std::optional<std::string> state =
        callback ? shop::handoff_state_of_callback(*callback) : std::nullopt;
    if (!state) {
        write_json_error(res, 400, "回调地址无效");
        return;
    }
    // Every active staff account is offered, each as its own form.
    const std::vector<shop::Admin> admins =
        store.with([](store::Database& db) { return shop::active_admins(db); });
    std::string html = dev_page_head(
        "Lark sign-in · 飞书登录",
        "The demo service stands in for Lark: choose the staff account that approves this "
        "console sign-in. 演示服务代替飞书：请选择批准这次后台登录的管理员账号。");
    if (admins.empty()) {
        html +=
            "<p>No staff accounts yet: add one with <code>lumora-service admin add EMAIL</code>. "
            "还没有管理员账号。</p>\n";
    }
    for (const shop::Admin& admin : admins) {
        // The state and the email are HTML-escaped before they go into the attribute and the
        // button text; the id is written as a decimal number.
        html +=
            "<form method=\"post\" action=\"/api/auth/lark/approve\">"
            "<input type=\"hidden\" name=\"state\" value=\"" +
            html_escape(*state) + "\"><input type=\"hidden\" name=\"adminId\" value=\"" +
            std::to_string(admin.id) + "\"><button>Approve as · 批准登录：" +
            html_escape(admin.email) + "</button></form>\n";
    }
    html += "</body></html>\n";
    write_dev_page(res, html);
}

void approve(store::Store& store, const AdminClock& clock, const httplib::Request& req,
             httplib::Response& res) {
    // Missing or repeated parameters are parsed as empty text; whatever handoff_state or
    // util::decimal reject ends in the single 400 below.
    const std::optional<std::string> state =
        shop::handoff_state(single_param(req, "state").value_or(""));
    const std::optional<std::int64_t> admin_id =
        util::decimal<std::int64_t>(single_param(req, "adminId").value_or(""));
    if (!state || !admin_id) {
        write_json_error(res, 400, "需要 state 和 adminId");
        return;
    }
    const bool parked = store.with(
        [&](store::Database& db) { return shop::approve_handoff(db, *state, *admin_id, clock()); });
    // False means approve_handoff did not park the account, answered with 409.
    if (!parked) {
        write_json_error(res, 409, "这次登录已处理过，或账号不可用");
        return;
    }
    // Built from the checked state, never from what the request sent.
    res.status = 303;
    res.set_header("Location", shop::handoff_callback(*state));
}

void handoff_page(const httplib::Request& req, httplib::Response& res) {
    // The state is only validated, not looked up: the page reads no store and shows the same text
    // for any accepted state.
    if (!shop::handoff_state(single_param(req, "state").value_or(""))) {
        write_json_error(res, 400, "state 无效");
        return;
    }
    write_dev_page(res, dev_page_head("Signed in · 登录完成",
                                      "The console signs in by itself; you can close this "
                                      "window. 后台将自动完成登录，可以关闭此窗口。") +
                            "</body></html>\n");
}

void token(store::Store& store, const AdminClock& clock, const httplib::Request& req,
           httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxTokenBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> state =
        shop::handoff_state(json_text_member(*body, "state", kMaxStateBytes).value_or(""));
    // An invalid state skips the store entirely.
    const std::optional<shop::SignedIn> done = state ? store.with([&](store::Database& db) {
        return shop::take_handoff(db, *state, clock());
    })
                                                     : std::nullopt;
    if (!done) {
        // No hand-off yet, one already taken, or an invalid state all give 200 with an empty
        // object rather than an error.
        write_json_ok(res, nlohmann::json::object());
        return;
    }
    write_json_ok(res, {{"token", done->token}, {"email", done->email}});
}

}  // namespace

void mount_admin_lark_paths(PathTable& server, store::Store& store, bool demo, AdminClock clock) {
    // Only demo mode mounts the approval page and the form path; otherwise the login path answers
    // 503.
    if (demo) {
        server.Get("/api/auth/lark/login",
                   [&store](const httplib::Request& req, httplib::Response& res) {
                       approval_page(store, req, res);
                   });
        server.PostForm("/api/auth/lark/approve",
                        [&store, clock](const httplib::Request& req, httplib::Response& res) {
                            approve(store, clock, req, res);
                        });
    } else {
        server.Get("/api/auth/lark/login", [](const httplib::Request&, httplib::Response& res) {
            write_json_error(res, 503, "飞书登录未配置");
        });
    }
    // The callback page and the token path are mounted in both modes.
    server.Get("/api/admin/lark-handoff", handoff_page);
    // clock is moved into this last handler, after the approve handler has taken its copy.
    server.Post("/api/admin/lark-token", [&store, clock = std::move(clock)](
                                             const httplib::Request& req, httplib::Response& res) {
        token(store, clock, req, res);
    });
}

}  // namespace lumora::api
