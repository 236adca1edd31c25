/*
 * Lets a signed-in customer buy with their balance through POST /api/orders/balance. buy reads the
 * optional Idempotency-Key header first, then the JSON body, and requires a session token in that
 * body. It then copies the purchase members into orders.create's names and hands everything to
 * shop::buy_with_balance inside one store call. The status and body of the answer come from that
 * function. An rpc::Error thrown inside the store call becomes a 400 with its message.
 */
#include "api/balance_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/balance_purchase.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

constexpr std::size_t kMaxBodyBytes = 4096;

// The balance request in orders.create's names, so that both ways of buying
// read what is bought the same way.
nlohmann::json choice_of(const nlohmann::json& body) {
    // Only these six members are copied; anything else, such as a price, is dropped. Absent
    // members stay absent rather than becoming null. productId is renamed to product_id; the
    // others keep their names.
    nlohmann::json choice = nlohmann::json::object();
    for (const auto& [from, to] :
         {std::pair{"productId", "product_id"}, std::pair{"num", "num"},
          std::pair{"subcategory", "subcategory"},
          std::pair{"variantExternalId", "variantExternalId"},
          std::pair{"logicalVariantId", "logicalVariantId"}, std::pair{"locale", "locale"}}) {
        if (const auto it = body.find(from); it != body.end()) {
            choice[to] = *it;
        }
    }
    return choice;
}

void buy(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
         httplib::Response& res) {
    std::optional<std::string> key;
    // The header is checked before the body is read. When this returns false, buy writes nothing
    // further.
    if (!read_idempotency_key(req, res, key)) {
        return;
    }
    std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const auto token = body->find("sessionToken");
    // A missing, non-text, empty or over-long token answers 401 with the unauthorized code, before
    // the store is touched.
    if (token == body->end() || !token->is_string() ||
        token->get_ref<const std::string&>().empty() ||
        token->get_ref<const std::string&>().size() > shop::kMaxTokenChars) {
        write_json_status(res, 401,
                          {{"code", shop::kCodeUnauthorized}, {"error", "请先登录后再用余额支付"}});
        return;
    }
    shop::BalancePurchase purchase;
    purchase.session_token = token->get<std::string>();
    purchase.idempotency_key = key;
    const nlohmann::json choice = choice_of(*body);
    purchase.choice = wire::from_json(choice);
    // nlohmann objects keep their keys sorted, so the same choice sent with members in any order
    // dumps to the same text. This fingerprint goes along with the idempotency key.
    purchase.fingerprint = choice.dump();
    try {
        const shop::PlainAnswer answer = store.with([&](store::Database& db) {
            return shop::buy_with_balance(db, purchase, runtime.clock(), runtime.policy);
        });
        write_json_status(res, answer.status, answer.body);
    } catch (const rpc::Error& e) {
        write_json_error(res, 400, e.what());
    }
}

}  // namespace

void mount_balance_paths(PathTable& server, store::Store& store,
                         const std::shared_ptr<const shop::OrderRuntime>& runtime) {
    // There is no require_admin here: the customer is identified by the session token in the body.
    server.Post("/api/orders/balance",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    buy(store, *runtime, req, res);
                });
}

}  // namespace lumora::api
