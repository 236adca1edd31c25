#include "api/orders_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/orders.hpp"
#include "shop/payments.hpp"
#include "shop/payments_qr.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

// Anything over 4096 bytes is refused with 413 before parsing; order ids may be at most 64 bytes.
constexpr std::size_t kMaxBodyBytes = 4096;
constexpr std::size_t kMaxOrderIdBytes = 64;
constexpr int kDevListLimit = 20;

// Every success answered here is 200 and never cached.
void write_json(httplib::Response& res, const nlohmann::json& body) {
    res.status = 200;
    res.set_content(body.dump(), "application/json");
    res.set_header("Cache-Control", "no-store");
}

// The body's orderId, or nothing after answering 400 (or 413).
std::optional<std::string> order_id_of(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > kMaxBodyBytes) {
        write_json_error(res, 413, "请求体过大");
        return std::nullopt;
    }
    // Parsing without exceptions turns malformed JSON into a discarded value. That value fails the
    // is_object test and gets the same 400 as a missing orderId.
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    const auto id = body.is_object() ? body.find("orderId") : body.end();
    if (!body.is_object() || id == body.end() || !id->is_string() ||
        id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > kMaxOrderIdBytes) {
        write_json_error(res, 400, "请求体必须是带订单号 orderId 的 JSON 对象");
        return std::nullopt;
    }
    return id->get<std::string>();
}

void settle_wechat(store::Store& store, const shop::OrderRuntime& runtime,
                   const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> order_id = order_id_of(req, res);
    if (!order_id) {
        return;
    }
    // An unknown id gives nothing, which answers 404; otherwise the reply carries whatever status
    // the refresh left.
    const std::optional<shop::Order> order = store.with([&](store::Database& db) {
        return shop::refresh_order(db, *order_id, runtime.clock(), runtime.policy);
    });
    if (!order) {
        write_json_error(res, 404, "订单不存在");
        return;
    }
    write_json(res, {{"ok", true}, {"status", order->status}});
}

void demo_pay(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
              httplib::Response& res) {
    const std::optional<std::string> order_id = order_id_of(req, res);
    if (!order_id) {
        return;
    }
    // Paying and rereading happen in one store.with call, so the fulfilment reported is the one
    // read right after this payment.
    const auto [outcome, order] = store.with([&](store::Database& db) {
        const shop::PayOutcome result =
            shop::pay_order(db, *order_id, runtime.clock(), runtime.policy);
        return std::pair{result, shop::find_order(db, *order_id)};
    });
    switch (outcome) {
        case shop::PayOutcome::NotFound:
            write_json_error(res, 404, "订单不存在");
            return;
        case shop::PayOutcome::AlreadyPaid:
            write_json_error(res, 409, "订单已支付");
            return;
        case shop::PayOutcome::TimedOut:
            write_json_error(res, 409, "订单已超时，请重新下单");
            return;
        case shop::PayOutcome::Paid:
            break;
    }
    // Status is sent as the kPaid constant. Fulfilment is null when the order has none.
    const nlohmann::json fulfilment =
        order && order->fulfill_status ? nlohmann::json(*order->fulfill_status) : nullptr;
    write_json(res, {{"ok", true}, {"status", shop::kPaid}, {"fulfill_status", fulfilment}});
}

// Stands in for the person who delivers by hand: a processing order is
// delivered from its reserved stock now (or fails when some went missing).
void demo_deliver(store::Store& store, const shop::OrderRuntime& runtime,
                  const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> order_id = order_id_of(req, res);
    if (!order_id) {
        return;
    }
    const auto [done, order] = store.with([&](store::Database& db) {
        const bool completed = shop::complete_processing(db, *order_id, runtime.clock());
        return std::pair{completed, shop::find_order(db, *order_id)};
    });
    // The missing-order check comes first, so an id that finds no order answers 404 whatever
    // complete_processing returned.
    if (!order) {
        write_json_error(res, 404, "订单不存在");
        return;
    }
    if (!done) {
        write_json_error(res, 409, "订单不在处理中");
        return;
    }
    // An order without a fulfilment status answers an empty string here, where demo_pay sends
    // null.
    write_json(res, {{"ok", true}, {"fulfill_status", order->fulfill_status.value_or("")}});
}

// Orders placed with one address, so that a tester can pay the order a page just made.
void demo_orders(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::string email = req.get_param_value("email");
    // 254 bytes bounds the address before it reaches the query.
    if (email.empty() || email.size() > 254) {
        write_json_error(res, 400, "需要查询参数 email");
        return;
    }
    const std::vector<shop::Order> orders = store.with(
        [&](store::Database& db) { return shop::orders_for_email(db, email, kDevListLimit); });
    nlohmann::json list = nlohmann::json::array();
    for (const shop::Order& order : orders) {
        list.push_back(
            {{"orderId", order.order_id},
             {"productId", order.product_id},
             {"status", order.status},
             {"fulfill_status", order.fulfill_status ? nlohmann::json(*order.fulfill_status)
                                                     : nlohmann::json(nullptr)}});
    }
    write_json(res, {{"orders", list}});
}

void wechat_qr(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::string code = req.matches[1];
    // is_pay_code runs first and short-circuits, so a code it rejects never reaches the database.
    // Both rejected and unknown codes answer write_not_found.
    const bool known = shop::is_pay_code(code) && store.with([&](store::Database& db) {
        return shop::is_known_pay_code(db, code);
    });
    if (!known) {
        write_not_found(res);
        return;
    }
    res.status = 200;
    res.set_content(shop::payment_qr_svg(code), "image/svg+xml");
    // The SVG is drawn from the code alone, so a browser may keep it privately for an hour.
    res.set_header("Cache-Control", "private, max-age=3600");
}

}  // namespace

// store is captured by reference; runtime is copied as a shared_ptr into each handler that uses
// it.
void mount_order_paths(PathTable& server, store::Store& store,
                       const std::shared_ptr<const shop::OrderRuntime>& runtime, bool demo) {
    server.Post("/api/orders/settle-wx",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    settle_wechat(store, *runtime, req, res);
                });
    server.Get(R"(/api/orders/wx-qr/([A-Za-z0-9]+)\.svg)",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   wechat_qr(store, req, res);
               });
    if (demo) {
        server.Post("/api/dev/orders/pay",
                    [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                        demo_pay(store, *runtime, req, res);
                    });
        server.Post("/api/dev/orders/deliver",
                    [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                        demo_deliver(store, *runtime, req, res);
                    });
        server.Get("/api/dev/orders",
                   [&store](const httplib::Request& req, httplib::Response& res) {
                       demo_orders(store, req, res);
                   });
    }
}

}  // namespace lumora::api
