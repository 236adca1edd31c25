/*
 * Turns one row selected with kOrderColumns into an Order, reading each column by its position in
 * that list, so the two must change together. Nullable columns go through int_or_none and
 * text_or_none, which turn SQL NULL into an empty optional.
 */
#include "shop/orders_rows.hpp"

namespace lumora::shop {

Order read_order(const store::Statement& row) {
    Order order;
    order.row_id = row.column_int(0);
    order.order_id = row.column_text(1);
    order.product_id = row.column_int(2);
    order.variant_id = int_or_none(row, 3);
    order.subcategory = row.column_text(4);
    order.num = row.column_int(5);
    order.email = row.column_text(6);
    order.customer_id = int_or_none(row, 7);
    order.unit_fen = row.column_int(8);
    order.payment_usd_cents = row.column_int(9);
    order.payment = row.column_text(10);
    order.pay_code = text_or_none(row, 11);
    // pay_currency decides whether this was a crypto order: only when it is set are the five pay_
    // columns 12 to 16 gathered into a CryptoPayment.
    if (!row.column_is_null(12)) {
        order.crypto = CryptoPayment{row.column_text(12), row.column_text(13), row.column_text(14),
                                     row.column_text(15), text_or_none(row, 16)};
    }
    order.locale = row.column_text(17);
    // The schema allows only 'instant' or 'manual' here, so false means instant.
    order.manual_delivery = row.column_text(18) == "manual";
    order.status = static_cast<int>(row.column_int(19));
    order.fulfill_status = text_or_none(row, 20);
    order.kami = row.column_text(21);
    order.created_at = row.column_int(22);
    order.expires_at = row.column_int(23);
    order.paid_at = int_or_none(row, 24);
    order.fulfil_after = int_or_none(row, 25);
    order.delivered_at = int_or_none(row, 26);
    return order;
}

}  // namespace lumora::shop
