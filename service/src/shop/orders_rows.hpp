// Reading orders back from the store: the column list every order query
// selects and the function that turns such a row into an Order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shop/orders.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// Append a WHERE (and ORDER BY) clause; columns are qualified with "o.".
inline constexpr std::string_view kOrderColumns =
    "SELECT o.id, o.order_id, o.product_id, o.variant_id, o.subcategory, o.num, o.email,"
    " o.customer_id, o.price_fen, o.payment_usd_cents, o.payment, o.pay_code, o.pay_currency,"
    " o.pay_network, o.pay_address, o.pay_amount, o.pay_memo, o.locale, o.delivery, o.status,"
    " o.fulfill_status, o.kami, o.created_at, o.expires_at, o.paid_at, o.fulfil_after,"
    " o.delivered_at FROM orders o";

inline std::optional<std::int64_t> int_or_none(const store::Statement& row, int column) {
    if (row.column_is_null(column)) {
        return std::nullopt;
    }
    return row.column_int(column);
}

inline std::optional<std::string> text_or_none(const store::Statement& row, int column) {
    if (row.column_is_null(column)) {
        return std::nullopt;
    }
    return row.column_text(column);
}

Order read_order(const store::Statement& row);

}  // namespace lumora::shop
