/*
 * Settles an order whose delivery fails. Its reserved stock goes back, and its fulfilment status
 * becomes "failed" or "refunded". An order paid from the balance also gets its amount returned
 * through the ledger.
 */
#include "shop/order_refunds.hpp"

#include <string>

#include "shop/ledger.hpp"
#include "shop/stock.hpp"

namespace lumora::shop {

void fail_delivery(store::Database& db, const Order& order, std::int64_t now) {
    release_stock(db, order.row_id);
    // A refund needs all three: payment from the balance, a customer, and a positive amount. A
    // guest order, or one of 0 cents, is only marked failed.
    const bool refund =
        order.payment == kPayBalance && order.customer_id && order.payment_usd_cents > 0;
    db.prepare("UPDATE orders SET fulfill_status = ?2, fulfil_after = NULL WHERE id = ?1")
        .bind_int(1, order.row_id)
        .bind_text(2, refund ? "refunded" : "failed")
        .run();
    if (refund) {
        move_balance(db,
                     LedgerMove{.customer_id = *order.customer_id,
                                .type = "refund",
                                .delta_cents = order.payment_usd_cents,
                                .memo = "退款：订单 " + order.order_id + " 未能发货",
                                .recharge_id = std::nullopt,
                                .order_ref = order.row_id},
                     now);
    }
}

}  // namespace lumora::shop
