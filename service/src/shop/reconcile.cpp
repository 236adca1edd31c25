#include "shop/reconcile.hpp"

#include <utility>
#include <vector>

#include "shop/admin_order_keys.hpp"
#include "shop/catalogue.hpp"
#include "shop/shop_days.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

wire::Value time_text(std::int64_t ms) {
    return wire::Value(wire::detail::iso_date_text(static_cast<double>(ms)));
}

wire::Value dollars(std::int64_t cents) { return wire::Value(from_cents(cents)); }

// The columns every row needs, then the filter (?1 to ?4) and the cursor (?5).
std::string direct_orders(std::string_view columns) {
    return "SELECT " + std::string(columns) +
           " FROM orders o JOIN product_variants v ON v.id = o.variant_id"
           " LEFT JOIN products p ON p.id = o.product_id"
           " LEFT JOIN purchase_snapshots s ON s.order_ref = o.id"
           " WHERE v.sourcing_mode = 'direct' AND o.status = 1"
           "  AND (?1 IS NULL OR " +
           std::string(kPaymentKeySql) +
           " = ?1)"
           "  AND (?2 IS NULL OR o.fulfill_status = ?2)"
           "  AND (?3 IS NULL OR o.created_at >= ?3)"
           "  AND (?4 IS NULL OR o.created_at < ?4)"
           "  AND (?5 IS NULL OR o.id < ?5)";
}

// Dollar payment, yuan fen, cost (NULL when nothing was bought).
constexpr std::string_view kAmounts =
    "o.payment_usd_cents, o.price_fen * o.num,"
    " COALESCE(s.cost_usd_cents, (SELECT SUM(total_price_cents) FROM supplier_orders so"
    "  WHERE so.order_ref = o.id AND so.status IN ('paid', 'delivered')))";

void bind_filter(store::Statement& query, const ReconcileFilter& filter,
                 std::optional<std::int64_t> cursor) {
    const auto text = [&](int index, const std::optional<std::string>& value) {
        value ? query.bind_text(index, *value) : query.bind_null(index);
    };
    const auto number = [&](int index, std::optional<std::int64_t> value) {
        value ? query.bind_int(index, *value) : query.bind_null(index);
    };
    text(1, filter.channel);
    text(2, filter.fulfill_status);
    number(3, filter.from);
    number(4, filter.to ? std::optional<std::int64_t>(*filter.to + kDayMs) : std::nullopt);
    number(5, cursor);
}

// Sell price in dollar cents: the dollar payment, or the yuan at the rate.
std::int64_t sell_cents(const store::Statement& row, int column, double rate) {
    const std::int64_t usd = row.column_int(column);
    return usd > 0 ? usd : fen_to_usd_cents(row.column_int(column + 1), rate);
}

wire::Value summary(store::Database& db, const ReconcileFilter& filter, double rate) {
    store::Statement query = db.prepare(direct_orders(kAmounts));
    bind_filter(query, filter, std::nullopt);
    std::int64_t count = 0;
    std::int64_t sell = 0;
    std::int64_t cost = 0;
    std::int64_t profit = 0;
    while (query.step()) {
        const std::int64_t order_sell = sell_cents(query, 0, rate);
        ++count;
        sell += order_sell;
        if (!query.column_is_null(2)) {
            cost += query.column_int(2);
            profit += order_sell - query.column_int(2);
        }
    }
    return wire::Value::object({
        {"orderCount", wire::Value(count)},
        {"sellTotal", dollars(sell)},
        {"costTotal", dollars(cost)},
        {"profitTotal", dollars(profit)},
    });
}

}  // namespace

wire::Value reconcile_list(store::Database& db, const ReconcileFilter& filter) {
    const double rate = exchange_rate(db);
    store::Statement query = db.prepare(
        direct_orders(std::string(kAmounts) + ", o.id, o.order_id, o.email, p.title, o.num, " +
                      std::string(kPaymentKeySql) +
                      ", COALESCE(o.fulfill_status, ''), o.created_at,"
                      // The purchase that went through, else the latest attempt.
                      " COALESCE(s.supplier_order_no, (SELECT so.accs_order_id FROM"
                      "  supplier_orders so WHERE so.order_ref = o.id"
                      "  ORDER BY so.status IN ('paid', 'delivered') DESC, so.id DESC"
                      "  LIMIT 1))") +
        " ORDER BY o.id DESC LIMIT ?6");
    bind_filter(query, filter, filter.cursor);
    query.bind_int(6, filter.limit + 1);
    std::vector<wire::Value> items;
    std::int64_t last_id = 0;
    bool has_more = false;
    while (query.step()) {
        if (static_cast<std::int64_t>(items.size()) == filter.limit) {
            has_more = true;
            break;
        }
        const std::int64_t sell = sell_cents(query, 0, rate);
        last_id = query.column_int(3);
        wire::Value item = wire::Value::object({
            {"id", wire::Value(last_id)},
            {"orderId", wire::Value(query.column_text(4))},
            {"email", wire::Value(query.column_text(5))},
        });
        if (!query.column_is_null(6)) {
            item.set_member("productTitle", wire::Value(query.column_text(6)));
        }
        item.set_member("num", wire::Value(query.column_int(7)));
        item.set_member("paymentType", wire::Value(query.column_text(8)));
        item.set_member("fulfillStatus", wire::Value(query.column_text(9)));
        item.set_member("sellUsd", dollars(sell));
        if (!query.column_is_null(2)) {
            item.set_member("costUsd", dollars(query.column_int(2)));
            item.set_member("profitUsd", dollars(sell - query.column_int(2)));
        }
        if (!query.column_is_null(11)) {
            item.set_member("accsPlatformOrder", wire::Value(query.column_text(11)));
        }
        item.set_member("createdAt", time_text(query.column_int(10)));
        items.push_back(std::move(item));
    }
    wire::Value page = wire::Value::object({{"items", wire::Value::array(std::move(items))}});
    if (!filter.cursor) {
        page.set_member("summary", summary(db, filter, rate));
    }
    if (has_more) {
        page.set_member("nextCursor", wire::Value(last_id));
    }
    return page;
}

}  // namespace lumora::shop
