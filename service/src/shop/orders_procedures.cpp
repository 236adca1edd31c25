/*
 * Implements the order procedures the RPC router serves. Each handler reads and checks its input
 * before opening the store, then works on the database through store_of. orders.create validates
 * the request, finds an orderable offer, fills a NewOrder, prices it by payment method in
 * price_order, then creates the order and answers with its payment request. orders.byOrderId
 * brings the order up to date as it reads it, and orders.recent lists recent purchases.
 * payment_window_ms reads the per-method timeout settings and is also used for recharges.
 */
#include "shop/orders_procedures.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "rpc/error.hpp"
#include "shop/catalogue.hpp"
#include "shop/catalogue_products.hpp"
#include "shop/orders_request.hpp"
#include "shop/orders_views.hpp"
#include "shop/payments.hpp"
#include "store/settings.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
// A stored timeout above one day of minutes is ignored, and the default is used instead.
constexpr std::int64_t kMaxTimeoutMinutes = 24 * 60;
constexpr std::int64_t kDefaultRecent = 20;
constexpr std::int64_t kMaxRecent = 50;
// Order numbers are 24 characters; anything much longer is not one of ours.
constexpr std::size_t kMaxOrderIdBytes = 64;

// A context without a store is a wiring error, so it throws std::logic_error rather than returning
// a request error to the caller.
store::Store& store_of(const rpc::Context& ctx) {
    if (ctx.store == nullptr) {
        throw std::logic_error("order procedures need the store");
    }
    return *ctx.store;
}

// Fills in price, payment request and lifetime by payment method.
void price_order(store::Database& db, const OrderRequest& request, const Offer& offer, double rate,
                 NewOrder& order) {
    // A WeChat order needs only a fresh payment code and the WeChat window; payment_usd_cents
    // stays 0 and no crypto quote is made.
    if (request.payment == kPayWechat) {
        order.pay_code = new_pay_code();
        order.lifetime_ms = payment_window_ms(db, false);
        return;
    }
    // read_order_request sets pay_currency only for crypto, and only to a currency that
    // find_currency knows, so this dereference relies on requests read there.
    const CryptoCurrency& currency = *find_currency(*request.pay_currency);
    // The offer's own dollar unit price times the quantity when it has one; otherwise the yuan
    // total (e.g. 500 fen × 3 = 1500 fen) converted at the rate read in create.
    const std::int64_t usd_cents = offer.unit_usd_cents
                                       ? *offer.unit_usd_cents * request.num
                                       : fen_to_usd_cents(offer.unit_fen * request.num, rate);
    if (usd_cents < currency.min_usd_cents) {
        throw rpc::Error("BAD_REQUEST", "订单金额 $" + dollars_text(usd_cents) + " 低于 " +
                                            currency_name(currency) + " 的最低支付金额 $" +
                                            dollars_text(currency.min_usd_cents) +
                                            "，请增加数量或更换币种");
    }
    order.payment_usd_cents = usd_cents;
    order.crypto = quote_crypto(currency, usd_cents);
    order.lifetime_ms = payment_window_ms(db, true);
}

wire::Value create(const OrderRuntime& runtime, const rpc::Context& ctx, const wire::Value& input) {
    // The request is fully validated before the store is touched, and the clock is read once so
    // the customer lookup, creation and answer share one now.
    const OrderRequest request = read_order_request(input);
    const std::int64_t now = runtime.clock();
    return store_of(ctx).with([&](store::Database& db) {
        const double rate = exchange_rate(db);
        const Offer offer = orderable_offer(db, request, rate);

        NewOrder order;
        order.pool = offer.pool;
        order.subcategory = offer.subcategory;
        order.num = request.num;
        order.email = request.email;
        order.unit_fen = offer.unit_fen;
        order.payment = request.payment;
        order.locale = request.locale;
        order.manual_delivery = offer.manual_delivery;
        // The order is linked to a customer only when the request carries a token and the runtime
        // can resolve tokens; otherwise customer_id stays empty.
        if (request.session_token && runtime.customer_for_token) {
            order.customer_id = runtime.customer_for_token(db, *request.session_token, now);
        }
        price_order(db, request, offer, rate, order);

        const std::optional<Order> created = create_order(db, order, now);
        if (!created) {
            // Someone bought the last units between the check above and now.
            throw rpc::Error("BAD_REQUEST", "库存不足，请减少购买数量后重试");
        }
        return created_answer(*created, runtime.service_origin, now);
    });
}

wire::Value by_order_id(const OrderRuntime& runtime, const rpc::Context& ctx,
                        const wire::Value& input) {
    // Non-strings and overlong text are refused; an empty string answers null without opening the
    // store.
    if (!input.is(wire::Kind::String) || input.as_text().size() > kMaxOrderIdBytes) {
        throw rpc::Error("BAD_REQUEST", "订单号格式不正确");
    }
    const std::string& order_id = input.as_text();
    if (order_id.empty()) {
        return wire::Value(nullptr);
    }
    // refresh_order can time out, settle or deliver the order as it reads it, so this lookup may
    // write, which is why it is registered as a mutation.
    const std::optional<Order> order = store_of(ctx).with([&](store::Database& db) {
        return refresh_order(db, order_id, runtime.clock(), runtime.policy);
    });
    return order ? order_answer(*order) : wire::Value(nullptr);
}

wire::Value recent(const rpc::Context& ctx, const wire::Value& input) {
    std::int64_t limit = kDefaultRecent;
    // Undefined or null keep the default of 20. Any other non-number becomes 0 and fails the range
    // check: 10 passes, 10.5 fails the trunc test, and 51 fails the range.
    if (!input.is(wire::Kind::Undefined) && !input.is(wire::Kind::Null)) {
        const double asked = input.is(wire::Kind::Number) ? input.as_number() : 0;
        // The comparisons are false for NaN, so it is refused with the rest.
        if (!(asked >= 1 && asked <= kMaxRecent) || std::trunc(asked) != asked) {
            throw rpc::Error("BAD_REQUEST", "条数必须是 1 到 50 之间的整数");
        }
        limit = static_cast<std::int64_t>(input.as_number());
    }
    return store_of(ctx).with([&](store::Database& db) { return recent_purchases(db, limit); });
}

}  // namespace

// The setting is used only when it parses completely as an integer from 1 to 1440. For example,
// "30" gives 1,800,000 ms, while "30 " or "0" fall back to 15 or 20 minutes.
std::int64_t payment_window_ms(store::Database& db, bool crypto) {
    const std::string_view key = crypto ? kCryptoTimeoutKey : kWechatTimeoutKey;
    std::int64_t minutes = crypto ? kDefaultCryptoTimeoutMinutes : kDefaultWechatTimeoutMinutes;
    if (const std::optional<std::string> stored = store::get_setting(db, key)) {
        std::int64_t parsed = 0;
        const char* end = stored->data() + stored->size();
        const auto [ptr, ec] = std::from_chars(stored->data(), end, parsed);
        if (ec == std::errc() && ptr == end && parsed >= 1 && parsed <= kMaxTimeoutMinutes) {
            minutes = parsed;
        }
    }
    return minutes * kMinuteMs;
}

void register_order_procedures(rpc::Router& router,
                               const std::shared_ptr<const OrderRuntime>& runtime) {
    // The handlers dereference runtime, so a null one is refused at registration rather than at
    // the first call.
    if (!runtime) {
        throw std::invalid_argument("order procedures need a runtime");
    }
    router.query("orders.recent", recent);
    // Each lambda holds its own copy of the shared_ptr, so the runtime lives as long as the router
    // keeps the handler.
    router.mutation("orders.create", [runtime](const rpc::Context& ctx, const wire::Value& in) {
        return create(*runtime, ctx, in);
    });
    router.mutation("orders.byOrderId", [runtime](const rpc::Context& ctx, const wire::Value& in) {
        return by_order_id(*runtime, ctx, in);
    });
    router.query("nowpayments.payOptions",
                 [](const rpc::Context&, const wire::Value&) { return pay_options(); });
}

}  // namespace lumora::shop
