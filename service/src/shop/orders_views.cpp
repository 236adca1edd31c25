/*
 * Builds the wire answers the storefront reads for orders: a single order, the payment request
 * after creating one, and a masked list of recent purchases. created_answer picks the crypto
 * answer or the WeChat one by whether the order carries a CryptoPayment. order_answer takes its
 * fulfill_status from visible_fulfilment. Integer fen and cents become decimal numbers through
 * from_cents, and created_at becomes ISO text.
 */
#include "shop/orders_views.hpp"

#include <cstdlib>
#include <utility>
#include <vector>

#include "shop/catalogue.hpp"
#include "shop/payments.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

// strtod reads the leading number of the stored amount text; text that starts with no number gives
// 0.
double amount_number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

wire::Value visible_fulfilment(const Order& order) {
    if (!order.fulfill_status || *order.fulfill_status == "delivered") {
        return wire::Value(nullptr);
    }
    return wire::Value(*order.fulfill_status);
}

wire::Value crypto_request_answer(std::string_view order_id, const CryptoPayment& crypto,
                                  std::int64_t remaining_ms) {
    // remaining_seconds truncates and never goes below zero: 1500 ms left gives 1, and an expiry
    // already past gives 0.
    return wire::Value::object({
        {"order_id", wire::Value(order_id)},
        {"pay_address", wire::Value(crypto.address)},
        {"pay_amount", wire::Value(amount_number(crypto.amount))},
        {"pay_currency", wire::Value(crypto.currency)},
        {"pay_network", wire::Value(crypto.network)},
        {"payin_extra_id", crypto.memo ? wire::Value(*crypto.memo) : wire::Value(nullptr)},
        {"remaining_seconds", wire::Value(remaining_ms > 0 ? remaining_ms / 1000 : 0)},
    });
}

wire::Value order_answer(const Order& order) {
    return wire::Value::object({
        {"order_id", wire::Value(order.order_id)},
        {"product_id", wire::Value(order.product_id)},
        {"num", wire::Value(order.num)},
        {"email", wire::Value(order.email)},
        {"price", wire::Value(from_cents(order.unit_fen))},
        {"payment_usd", wire::Value(from_cents(order.payment_usd_cents))},
        {"status", wire::Value(order.status)},
        {"kami", wire::Value(order.kami)},
        {"fulfill_status", visible_fulfilment(order)},
        {"payment", wire::Value(order.payment)},
        {"created_at",
         wire::Value(wire::detail::iso_date_text(static_cast<double>(order.created_at)))},
    });
}

wire::Value created_answer(const Order& order, std::string_view service_origin, std::int64_t now) {
    if (order.crypto) {
        // The time left is expires_at minus now, so a request shown late counts down from what
        // remains, not from the full window.
        return crypto_request_answer(order.order_id, *order.crypto, order.expires_at - now);
    }
    const std::string code = order.pay_code.value_or("");
    return wire::Value::object({
        {"order_id", wire::Value(order.order_id)},
        {"qrcode_url", wire::Value(wechat_qr_url(service_origin, code))},
        {"pay_url", wire::Value(wechat_pay_url(code))},
    });
}

wire::Value recent_purchases(store::Database& db, std::int64_t limit) {
    // The LEFT JOIN keeps purchases of deleted products, which show an empty title and a null
    // title_en; id breaks ties between equal paid_at values.
    store::Statement query = db.prepare(
        "SELECT o.email, o.num, COALESCE(p.title, ''), p.title_en"
        " FROM orders o LEFT JOIN products p ON p.id = o.product_id"
        " WHERE o.status = 1 ORDER BY o.paid_at DESC, o.id DESC LIMIT ?1");
    query.bind_int(1, limit);
    std::vector<wire::Value> purchases;
    while (query.step()) {
        purchases.push_back(wire::Value::object({
            {"email", wire::Value(mask_email(query.column_text(0)))},
            {"num", wire::Value(query.column_int(1))},
            {"product",
             wire::Value::object({
                 {"title", wire::Value(query.column_text(2))},
                 {"title_en", query.column_is_null(3) ? wire::Value(nullptr)
                                                      : wire::Value(query.column_text(3))},
             })},
        }));
    }
    return wire::Value::array(std::move(purchases));
}

std::string mask_email(std::string_view email) {
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos) {
        return "***";
    }
    const std::size_t shown = at > 4 ? 2 : (at > 1 ? 1 : 0);
    return std::string(email.substr(0, shown)) + "***" + std::string(email.substr(at));
}

}  // namespace lumora::shop
