#include <cstdlib>
#include <utility>
#include <vector>

#include "shop/catalogue.hpp"
#include "shop/reconcile.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

wire::Value text_or_null(const store::Statement& row, int column) {
    return row.column_is_null(column) ? wire::Value(nullptr) : wire::Value(row.column_text(column));
}

wire::Value supplier_order(const store::Statement& row, std::int64_t order_ref) {
    // A purchase still naming the order is its live link; one found only
    // through the snapshot's number lost that link to a later purchase.
    const bool live = !row.column_is_null(1) && row.column_int(1) == order_ref;
    wire::Value account(nullptr);
    if (!row.column_is_null(3)) {
        account = wire::Value::object({
            {"email", wire::Value(row.column_text(3))},
            {"balance", wire::Value(from_cents(row.column_int(4)))},
            {"status", wire::Value(row.column_int(5))},
        });
    }
    wire::Value crypto_amount(nullptr);
    if (!row.column_is_null(14)) {
        crypto_amount = wire::Value(std::strtod(row.column_text(14).c_str(), nullptr));
    }
    return wire::Value::object({
        {"id", wire::Value(row.column_int(0))},
        {"linkType", wire::Value(live ? "live" : "snapshot")},
        {"accsOrderId", text_or_null(row, 2)},
        {"account", std::move(account)},
        {"partnerId",
         row.column_is_null(6) ? wire::Value(nullptr) : wire::Value(row.column_int(6))},
        {"quantity", wire::Value(row.column_int(7))},
        {"unitPrice", wire::Value(from_cents(row.column_int(8)))},
        {"totalPrice", wire::Value(from_cents(row.column_int(9)))},
        {"paidNetwork", wire::Value(row.column_text(10))},
        {"status", wire::Value(row.column_text(11))},
        {"deliveredAt", row.column_is_null(12) ? wire::Value(nullptr)
                                               : wire::Value(wire::detail::iso_date_text(
                                                     static_cast<double>(row.column_int(12))))},
        {"cryptoCurrency", text_or_null(row, 13)},
        {"cryptoAmount", std::move(crypto_amount)},
    });
}

}  // namespace

std::optional<wire::Value> reconcile_detail(store::Database& db, std::int64_t order_ref) {
    store::Statement order = db.prepare(
        "SELECT s.cost_usd_cents, s.supplier_order_no FROM orders o"
        " JOIN product_variants v ON v.id = o.variant_id"
        " LEFT JOIN purchase_snapshots s ON s.order_ref = o.id"
        " WHERE o.id = ?1 AND v.sourcing_mode = 'direct'");
    order.bind_int(1, order_ref);
    if (!order.step()) {
        return std::nullopt;
    }
    wire::Value snapshot(nullptr);
    std::optional<std::string> number;
    if (!order.column_is_null(0)) {
        number = order.column_is_null(1) ? std::nullopt
                                         : std::optional<std::string>(order.column_text(1));
        snapshot = wire::Value::object({
            {"costUsd", wire::Value(from_cents(order.column_int(0)))},
            {"supplierOrderNo", number ? wire::Value(*number) : wire::Value(nullptr)},
        });
    }
    store::Statement purchases = db.prepare(
        "SELECT id, order_ref, accs_order_id, account_email, account_balance_cents,"
        " account_status, partner_id, quantity, unit_price_cents, total_price_cents,"
        " paid_network, status, delivered_at, crypto_currency, crypto_amount"
        " FROM supplier_orders WHERE order_ref = ?1 OR (?2 IS NOT NULL AND accs_order_id = ?2)"
        " ORDER BY id");
    purchases.bind_int(1, order_ref);
    if (number) {
        purchases.bind_text(2, *number);
    } else {
        purchases.bind_null(2);
    }
    std::vector<wire::Value> found;
    while (purchases.step()) {
        found.push_back(supplier_order(purchases, order_ref));
    }
    wire::Value detail = wire::Value::object({});
    if (!snapshot.is(wire::Kind::Null)) {
        detail.set_member("snapshot", std::move(snapshot));
    }
    detail.set_member("supplierOrders", wire::Value::array(std::move(found)));
    return detail;
}

}  // namespace lumora::shop
