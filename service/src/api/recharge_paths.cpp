/*
 * Registers the recharge settle path and, only in demo mode, a path that marks a recharge paid and
 * one that lists a customer's recent recharges. Each handler reads a JSON object body of at most
 * 4096 bytes or a query parameter, does its lookup or write inside store.with, and answers with
 * JSON. In settle, a missing orderId is answered with 400 before the session token is checked.
 */
#include "api/recharge_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/account_input.hpp"
#include "shop/customers.hpp"
#include "shop/recharges.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

constexpr std::size_t kMaxBodyBytes = 4096;
constexpr std::size_t kMaxOrderIdBytes = 64;
constexpr int kDevListLimit = 20;

// Answers 401 when the token is missing, invalid or expired; otherwise answers 404 when the
// recharge lookup for that customer yields nothing, or else the recharge's status.
void settle(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
            httplib::Response& res) {
    // When this yields nothing, the handler returns with no further write of its own.
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> token =
        json_text_member(*body, "sessionToken", shop::kMaxTokenChars);
    const std::optional<std::string> order_id =
        json_text_member(*body, "orderId", kMaxOrderIdBytes);
    if (!order_id) {
        write_json_error(res, 400, "请求体必须是带充值单号 orderId 的 JSON 对象");
        return;
    }
    // Read once, outside the store, so the token check and the recharge lookup use the same
    // instant.
    const std::int64_t now = runtime.clock();
    // Both lookups run in one store.with call. The pair reports sign-in separately from the
    // recharge, so 401 and 404 can be told apart.
    const auto [signed_in, recharge] = store.with([&](store::Database& db) {
        const std::optional<shop::Customer> customer =
            token ? shop::customer_for_token(db, *token, now) : std::nullopt;
        return std::pair{
            customer.has_value(),
            customer ? shop::owned_recharge(db, customer->id, *order_id, now, runtime.policy)
                     : std::nullopt};
    });
    if (!signed_in) {
        write_json_error(res, 401, "登录已失效，请重新登录");
        return;
    }
    if (!recharge) {
        write_json_error(res, 404, "充值订单不存在");
        return;
    }
    write_json_ok(res, {{"ok", true}, {"status", recharge->status}});
}

void demo_pay(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
              httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> order_id =
        json_text_member(*body, "orderId", kMaxOrderIdBytes);
    if (!order_id) {
        write_json_error(res, 400, "请求体必须是带充值单号 orderId 的 JSON 对象");
        return;
    }
    // The outcome comes from one record_recharge_payment call; every PayOutcome case is handled
    // below, and only Paid reaches the success reply.
    const shop::PayOutcome outcome = store.with([&](store::Database& db) {
        return shop::record_recharge_payment(db, *order_id, runtime.clock(), runtime.policy);
    });
    switch (outcome) {
        case shop::PayOutcome::NotFound:
            write_json_error(res, 404, "充值订单不存在");
            return;
        case shop::PayOutcome::AlreadyPaid:
            write_json_error(res, 409, "充值已支付");
            return;
        case shop::PayOutcome::TimedOut:
            write_json_error(res, 409, "充值已过期，请重新发起");
            return;
        case shop::PayOutcome::Paid:
            break;
    }
    write_json_ok(res, {{"ok", true}, {"status", shop::kPaid}});
}

// The demo's view of a customer's recharges, newest first, so that whoever
// tries the demo (or a test) knows which one to mark paid.
void demo_recharges(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    // The address is normalised before the empty and length checks, so the limit applies to the
    // normalised form.
    const std::string email = shop::normalize_email(req.get_param_value("email"));
    if (email.empty() || email.size() > shop::kMaxEmailLength) {
        write_json_error(res, 400, "需要查询参数 email");
        return;
    }
    // Returns at most kDevListLimit (20) recharges.
    const std::vector<shop::Recharge> recharges = store.with(
        [&](store::Database& db) { return shop::recharges_for_email(db, email, kDevListLimit); });
    nlohmann::json list = nlohmann::json::array();
    for (const shop::Recharge& r : recharges) {
        list.push_back({{"orderId", r.order_id},
                        {"amountCents", r.amount_cents},
                        {"payMethod", r.pay_method},
                        {"status", r.status}});
    }
    write_json_ok(res, {{"recharges", std::move(list)}});
}

}  // namespace

// Handlers hold store by reference, so it must outlive the server; they copy the shared_ptr, which
// keeps runtime alive. Without demo, the two /api/dev paths are never entered in the table.
void mount_recharge_paths(PathTable& server, store::Store& store,
                          const std::shared_ptr<const shop::OrderRuntime>& runtime, bool demo) {
    server.Post("/api/recharge/settle",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    settle(store, *runtime, req, res);
                });
    if (demo) {
        server.Post("/api/dev/recharges/pay",
                    [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                        demo_pay(store, *runtime, req, res);
                    });
        server.Get("/api/dev/recharges",
                   [&store](const httplib::Request& req, httplib::Response& res) {
                       demo_recharges(store, req, res);
                   });
    }
}

}  // namespace lumora::api
