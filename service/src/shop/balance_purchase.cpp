/*
 * Runs a balance purchase as one database transaction. It checks the session and replays a kept
 * answer for the idempotency key. Then it resolves the offer, inserts the order, debits the
 * balance only when it covers the total, and records the payment. Every refusal returns before
 * tx.commit(), so nothing it wrote is committed. The answer is kept under the key in the same
 * transaction, and the entry point looks the key up again when the store rejects a duplicate.
 */
#include "shop/balance_purchase.hpp"

#include <string>
#include <variant>

#include "shop/catalogue.hpp"
#include "shop/catalogue_products.hpp"
#include "shop/customers.hpp"
#include "shop/ledger.hpp"
#include "shop/orders_request.hpp"
#include "shop/stock.hpp"

namespace lumora::shop {
namespace {

// The code member is added only when code is non-empty, so the stock refusal below carries only
// "error".
PlainAnswer refusal(int status, std::string_view code, std::string_view message) {
    nlohmann::json body{{"error", message}};
    if (!code.empty()) {
        body["code"] = code;
    }
    return {status, std::move(body)};
}

// Keys are scoped per customer, so two customers may send the same key without colliding.
std::string scope_of(std::int64_t customer_id) { return "balance:" + std::to_string(customer_id); }

// Dollar offers multiply their unit cents. Yuan offers convert the whole total once, e.g. 700 fen
// × 3 at rate 7 gives 2100 / 7 = 300 cents, so rounding happens once rather than per unit.
std::int64_t total_usd_cents(const Offer& offer, std::int64_t num, double rate) {
    return offer.unit_usd_cents ? *offer.unit_usd_cents * num
                                : fen_to_usd_cents(offer.unit_fen * num, rate);
}

PlainAnswer attempt(store::Database& db, const BalancePurchase& purchase, std::int64_t now,
                    const SettlementPolicy& policy) {
    store::Transaction tx(db);
    const std::optional<Customer> customer = customer_for_token(db, purchase.session_token, now);
    if (!customer) {
        return refusal(401, kCodeUnauthorized, "登录已失效，请重新登录");
    }
    const std::string scope = scope_of(customer->id);
    // Checked before the choice is read, so a repeated request is answered from the kept result
    // even if the catalogue has changed since.
    if (purchase.idempotency_key) {
        if (const std::optional<KeptAnswer> kept =
                kept_answer(db, scope, *purchase.idempotency_key)) {
            return replay(*kept, purchase.fingerprint);
        }
    }
    const OrderRequest choice = read_order_choice(purchase.choice);
    const double rate = exchange_rate(db);
    const Offer offer = orderable_offer(db, choice, rate);

    NewOrder order;
    order.pool = offer.pool;
    order.subcategory = offer.subcategory;
    order.num = choice.num;
    order.email = customer->email;
    order.customer_id = customer->id;
    order.unit_fen = offer.unit_fen;
    order.payment_usd_cents = total_usd_cents(offer, choice.num, rate);
    order.payment = std::string(kPayBalance);
    order.locale = choice.locale;
    order.manual_delivery = offer.manual_delivery;
    const std::optional<Order> created = insert_order(db, order, now);
    if (!created) {
        return refusal(400, "", "库存不足，请减少购买数量后重试");
    }
    std::string memo = "购买 " + offer.title;
    if (choice.num > 1) {
        memo += " ×";
        memo += std::to_string(choice.num);
    }
    // delta_cents stays 0; the amount goes to debit_if_covered, which refuses when the balance
    // falls short.
    const LedgerMove debit{.customer_id = customer->id,
                           .type = "purchase",
                           .delta_cents = 0,
                           .memo = memo,
                           .recharge_id = std::nullopt,
                           .order_ref = created->row_id};
    if (!debit_if_covered(db, debit, order.payment_usd_cents, now)) {
        return refusal(402, kCodeInsufficientBalance, "余额不足，请先充值");
    }
    // The order is read back after payment to learn whether fulfilment started; "processing" is
    // true only when the stored status says so.
    record_payment(db, *created, now, policy);
    const std::optional<Order> paid = find_order(db, created->order_id);
    PlainAnswer answer{200,
                       {{"order_id", created->order_id},
                        {"processing", paid && paid->fulfill_status == "processing"}}};
    // Kept in the same transaction as the order, so the stored answer and the purchase commit
    // together.
    if (purchase.idempotency_key) {
        keep_answer(db, scope, *purchase.idempotency_key,
                    {purchase.fingerprint, answer.status, answer.body.dump()}, now);
    }
    tx.commit();
    return answer;
}

}  // namespace

PlainAnswer buy_with_balance(store::Database& db, const BalancePurchase& purchase, std::int64_t now,
                             const SettlementPolicy& policy) {
    // Only store errors are handled here; rpc errors from an unreadable choice or unknown offer
    // pass straight through.
    try {
        return attempt(db, purchase, now, policy);
    } catch (const store::StoreError&) {
        // A duplicate that slipped past the lookup (another connection
        // committed the same key first) loses on the primary key; its work
        // was rolled back with it, and the first answer stands.
        if (purchase.idempotency_key) {
            const std::optional<Customer> customer =
                customer_for_token(db, purchase.session_token, now);
            if (customer) {
                if (const std::optional<KeptAnswer> kept =
                        kept_answer(db, scope_of(customer->id), *purchase.idempotency_key)) {
                    return replay(*kept, purchase.fingerprint);
                }
            }
        }
        throw;
    }
}

}  // namespace lumora::shop
