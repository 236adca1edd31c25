/*
 * Builds the sales dashboard and the one-day detail by running aggregate SQL over the orders and
 * shaping each result row into wire values. Every query ends with the same FROM/WHERE text from
 * sales_where, and in_range binds the half-open window [from, to) to ?1 and ?2, so any further
 * parameters start at ?3. sales_dashboard works out the window from shop days once and passes it
 * to overview, trend, by_product, by_key and top_buyers in turn. sales_by_day runs a totals query
 * and a capped order list over one day. SQL sums amounts in fen, and they are converted only when
 * written out.
 */
#include "shop/admin_sales.hpp"

#include <string>
#include <utility>
#include <vector>

#include "shop/admin_order_keys.hpp"
#include "shop/catalogue.hpp"
#include "shop/shop_days.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

// Sales between ?1 (inclusive) and ?2 (exclusive).
std::string sales_where() {
    // The left joins keep orders whose variant or product row no longer exists; the product title
    // is then null, which by_product and sales_by_day cover with COALESCE. Callers append GROUP
    // BY, ORDER BY or LIMIT after this text, so the time condition must stay the last clause.
    return " FROM orders o LEFT JOIN product_variants v ON v.id = o.variant_id"
           " LEFT JOIN products p ON p.id = o.product_id WHERE " +
           std::string(kIsSaleSql) + " AND o.created_at >= ?1 AND o.created_at < ?2";
}

// The per-order fen expression as a std::string, so it can be joined into several places of one
// query by concatenation.
std::string fen() { return std::string(kOrderFenSql); }

// Turns a fen sum into the outgoing yuan figure through from_cents.
wire::Value yuan(std::int64_t fen_amount) { return wire::Value(from_cents(fen_amount)); }

// The cast to double is the form iso_date_text takes; millisecond timestamps fit a double exactly.
wire::Value time_text(std::int64_t ms) {
    return wire::Value(wire::detail::iso_date_text(static_cast<double>(ms)));
}

// Rounds half up instead of truncating: a total of 1005 over 2 orders gives (1005 + 1) / 2 = 503,
// where plain division gives 502. Zero orders give 0 instead of a division by zero.
std::int64_t average(std::int64_t total, std::int64_t count) {
    return count == 0 ? 0 : (total + count / 2) / count;
}

// Binds the window to ?1 and ?2 and returns the statement before any step, so callers can still
// bind ?3 and onward.
store::Statement in_range(store::Database& db, const std::string& sql, std::int64_t from,
                          std::int64_t to) {
    store::Statement query = db.prepare(sql);
    query.bind_int(1, from).bind_int(2, to);
    return query;
}

// One row holds every headline figure: 0 total fen, 1 order count, 2 distinct buyers by lowercased
// email, 3 dollar cents of orders paid in dollars, 4 fen of all other orders, 5 and 6 fen and
// count since today's start (?3), 7 fen of the day before, [?4, ?3). COALESCE makes an empty
// window read 0, not null.
wire::Value overview(store::Database& db, std::int64_t from, std::int64_t to, std::int64_t today) {
    store::Statement query = in_range(
        db,
        "SELECT COALESCE(SUM(" + fen() +
            "), 0), COUNT(*), COUNT(DISTINCT lower(o.email)),"
            " COALESCE(SUM(CASE WHEN o.payment_usd_cents > 0 THEN o.payment_usd_cents END), 0),"
            " COALESCE(SUM(CASE WHEN o.payment_usd_cents > 0 THEN 0 ELSE " +
            fen() +
            " END), 0),"
            " COALESCE(SUM(CASE WHEN o.created_at >= ?3 THEN " +
            fen() +
            " END), 0),"
            " COUNT(CASE WHEN o.created_at >= ?3 THEN 1 END),"
            " COALESCE(SUM(CASE WHEN o.created_at >= ?4 AND o.created_at < ?3 THEN " +
            fen() + " END), 0)" + sales_where(),
        from, to);
    // ?4 is the start of the previous shop day. The shared WHERE still limits rows to [from, to),
    // so yestCny is 0 whenever days is 1 and from equals today.
    query.bind_int(3, today).bind_int(4, today - kDayMs);
    // An aggregate without GROUP BY always yields exactly one row, so the result of step is not
    // checked.
    query.step();
    const std::int64_t total = query.column_int(0);
    const std::int64_t orders = query.column_int(1);
    // Dollar payments count as paid; yuan payments at today's rate.
    const std::int64_t usd_cents =
        query.column_int(3) + fen_to_usd_cents(query.column_int(4), exchange_rate(db));
    // avgCny is averaged in whole fen before conversion, so rounding happens once.
    return wire::Value::object({
        {"totalCny", yuan(total)},
        {"totalUsd", wire::Value(from_cents(usd_cents))},
        {"totalOrders", wire::Value(orders)},
        {"avgCny", yuan(average(total, orders))},
        {"buyers", wire::Value(query.column_int(2))},
        {"todayCny", yuan(query.column_int(5))},
        {"todayOrders", wire::Value(query.column_int(6))},
        {"yestCny", yuan(query.column_int(7))},
    });
}

// Adding kShopUtcOffsetMs before the integer division by kDayMs numbers each order by its shop day
// rather than its UTC day. Days without sales produce no row, so the array can have gaps.
wire::Value trend(store::Database& db, std::int64_t from, std::int64_t to) {
    store::Statement query =
        in_range(db,
                 "SELECT (o.created_at + ?3) / ?4 AS day, SUM(" + fen() + "), COUNT(*)" +
                     sales_where() + " GROUP BY day ORDER BY day",
                 from, to);
    query.bind_int(3, kShopUtcOffsetMs).bind_int(4, kDayMs);
    std::vector<wire::Value> days;
    while (query.step()) {
        // Reverses the bucketing: day number n maps to n * kDayMs - kShopUtcOffsetMs, the epoch
        // instant at which that shop day starts, which shop_day_text then names.
        const std::int64_t start = query.column_int(0) * kDayMs - kShopUtcOffsetMs;
        days.push_back(wire::Value::object({
            {"date", wire::Value(shop_day_text(start))},
            {"cny", yuan(query.column_int(1))},
            {"orders", wire::Value(query.column_int(2))},
        }));
    }
    return wire::Value::array(std::move(days));
}

// Ranks products by revenue; an order whose product row is gone is titled '#' plus its product id.
// Ties fall back to product id so the order is stable, and at most kSalesTopRows rows come back.
wire::Value by_product(store::Database& db, std::int64_t from, std::int64_t to) {
    store::Statement query =
        in_range(db,
                 "SELECT COALESCE(p.title, '#' || o.product_id), SUM(" + fen() +
                     ") AS cny, SUM(o.num), COUNT(*)" + sales_where() +
                     " GROUP BY o.product_id ORDER BY cny DESC, o.product_id LIMIT ?3",
                 from, to);
    query.bind_int(3, kSalesTopRows);
    std::vector<wire::Value> rows;
    while (query.step()) {
        rows.push_back(wire::Value::object({
            {"title", wire::Value(query.column_text(0))},
            {"cny", yuan(query.column_int(1))},
            {"qty", wire::Value(query.column_int(2))},
            {"orders", wire::Value(query.column_int(3))},
        }));
    }
    return wire::Value::array(std::move(rows));
}

// key_sql is joined into the SQL text unchanged, so it must be a fixed expression such as
// kPaymentKeySql or kFulfilKeySql. Rows are sorted by revenue, then key, with no row limit.
wire::Value by_key(store::Database& db, std::string_view key_sql, std::int64_t from,
                   std::int64_t to) {
    store::Statement query =
        in_range(db,
                 "SELECT " + std::string(key_sql) + " AS k, SUM(" + fen() + ") AS cny, COUNT(*)" +
                     sales_where() + " GROUP BY k ORDER BY cny DESC, k",
                 from, to);
    std::vector<wire::Value> rows;
    while (query.step()) {
        rows.push_back(wire::Value::object({
            {"key", wire::Value(query.column_text(0))},
            {"cny", yuan(query.column_int(1))},
            {"orders", wire::Value(query.column_int(2))},
        }));
    }
    return wire::Value::array(std::move(rows));
}

// Grouping by the lowercased email merges addresses that differ only in case; lastAt is the newest
// order time in the window.
wire::Value top_buyers(store::Database& db, std::int64_t from, std::int64_t to) {
    store::Statement query = in_range(db,
                                      "SELECT lower(o.email) AS buyer, COUNT(*), SUM(" + fen() +
                                          ") AS cny, MAX(o.created_at)" + sales_where() +
                                          " GROUP BY buyer ORDER BY cny DESC, buyer LIMIT ?3",
                                      from, to);
    query.bind_int(3, kSalesTopRows);
    std::vector<wire::Value> rows;
    while (query.step()) {
        rows.push_back(wire::Value::object({
            {"email", wire::Value(query.column_text(0))},
            {"orders", wire::Value(query.column_int(1))},
            {"cny", yuan(query.column_int(2))},
            {"lastAt", time_text(query.column_int(3))},
        }));
    }
    return wire::Value::array(std::move(rows));
}

}  // namespace

// now is rounded down to the start of its shop day, and the window runs back days - 1 whole days
// from there to the end of today. Example: days = 7 gives from = today - 6 days and to = today + 1
// day, seven shop days. With days = 0, from equals to and every figure comes back empty.
wire::Value sales_dashboard(store::Database& db, std::int64_t days, std::int64_t now) {
    const std::int64_t today = shop_day_start(now);
    const std::int64_t from = today - (days - 1) * kDayMs;
    const std::int64_t to = today + kDayMs;
    return wire::Value::object({
        {"overview", overview(db, from, to, today)},
        {"trend", trend(db, from, to)},
        {"byProduct", by_product(db, from, to)},
        {"byPayment", by_key(db, kPaymentKeySql, from, to)},
        {"byFulfill", by_key(db, kFulfilKeySql, from, to)},
        {"topBuyers", top_buyers(db, from, to)},
    });
}

// The window is day_start plus one kDayMs. The totals use the same window as the list, so they
// count every order of the day even when the list stops at kSalesDayRows.
wire::Value sales_by_day(store::Database& db, std::int64_t day_start) {
    const std::int64_t to = day_start + kDayMs;
    store::Statement totals =
        in_range(db,
                 "SELECT COALESCE(SUM(" + fen() +
                     "), 0), COUNT(*), COUNT(DISTINCT lower(o.email))" + sales_where(),
                 day_start, to);
    // Like the overview, this aggregate always returns one row.
    totals.step();
    const std::int64_t total = totals.column_int(0);
    const std::int64_t count = totals.column_int(1);

    // Orders are sorted by creation time and then by row id, so orders created in the same
    // millisecond keep a stable order. A missing product gives an empty title rather than null.
    store::Statement list =
        in_range(db,
                 "SELECT o.order_id, o.created_at, COALESCE(p.title, ''),"
                 " o.email, o.num, " +
                     fen() + sales_where() + " ORDER BY o.created_at, o.id LIMIT ?3",
                 day_start, to);
    list.bind_int(3, kSalesDayRows);
    std::vector<wire::Value> orders;
    while (list.step()) {
        orders.push_back(wire::Value::object({
            {"orderId", wire::Value(list.column_text(0))},
            {"createdAt", time_text(list.column_int(1))},
            {"title", wire::Value(list.column_text(2))},
            {"email", wire::Value(list.column_text(3))},
            {"num", wire::Value(list.column_int(4))},
            {"cny", yuan(list.column_int(5))},
        }));
    }
    return wire::Value::object({
        {"overview", wire::Value::object({
                         {"cny", yuan(total)},
                         {"orders", wire::Value(count)},
                         {"avgCny", yuan(average(total, count))},
                         {"buyers", wire::Value(totals.column_int(2))},
                     })},
        {"orders", wire::Value::array(std::move(orders))},
    });
}

}  // namespace lumora::shop
