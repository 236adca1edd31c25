/*
 * Builds the console's order list. admin_order_list pages through orders newest first with
 * optional filters, and reissue_records attaches each listed order's reissue history. Millisecond
 * times go out as ISO date text and amounts through from_cents. Paging works by id: nextCursor is
 * the last listed id, which the caller sends back as before_id.
 */
#include "shop/admin_orders.hpp"

#include <utility>
#include <vector>

#include "shop/catalogue.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

constexpr int kDelivered = 3;

wire::Value time_text(std::int64_t ms) {
    return wire::Value(wire::detail::iso_date_text(static_cast<double>(ms)));
}

// A null parameter switches its filter off, since each condition in the list query has the form
// "?n IS NULL OR ...".
void bind_optional(store::Statement& query, int index, const std::optional<std::string>& text) {
    if (text) {
        query.bind_text(index, *text);
    } else {
        query.bind_null(index);
    }
}

// A NULL column leaves the member out of the record rather than sending it as null.
void set_if_present(wire::Value& record, const char* name, const store::Statement& row,
                    int column) {
    if (!row.column_is_null(column)) {
        record.set_member(name, wire::Value(row.column_text(column)));
    }
}

}  // namespace

wire::Value reissue_records(store::Database& db, std::int64_t order_ref) {
    store::Statement query = db.prepare(
        "SELECT id, status, num, source, created_at, operator, reissue_order_id, accs_note,"
        " note, error, kami FROM order_reissues WHERE order_ref = ?1 ORDER BY id");
    query.bind_int(1, order_ref);
    std::vector<wire::Value> records;
    while (query.step()) {
        wire::Value record = wire::Value::object({
            {"id", wire::Value(query.column_int(0))},
            {"status", wire::Value(query.column_text(1))},
            {"num", wire::Value(query.column_int(2))},
            {"source", wire::Value(query.column_text(3))},
            {"created_at", time_text(query.column_int(4))},
            {"operator", wire::Value(query.column_text(5))},
        });
        set_if_present(record, "reissue_order_id", query, 6);
        set_if_present(record, "accs_note", query, 7);
        set_if_present(record, "note", query, 8);
        set_if_present(record, "error", query, 9);
        record.set_member("kami", wire::Value(query.column_text(10)));
        records.push_back(std::move(record));
    }
    return wire::Value::array(std::move(records));
}

// The email filter is a case-insensitive substring match, while the other filters are exact. ?5
// keeps only ids below the cursor, so a page continues strictly after the previous one. For
// example, limit 20 asks for 21 rows; if a 21st row arrives, has_more is set and that row is not
// listed.
wire::Value admin_order_list(store::Database& db, const AdminOrderFilter& filter) {
    // One row more than asked tells whether another page follows.
    store::Statement query = db.prepare(
        "SELECT o.id, o.order_id, o.email, COALESCE(p.title, ''), COALESCE(o.subcategory, ''),"
        " o.num, o.payment_usd_cents, o.price_fen * o.num, o.status, o.fulfill_status,"
        " o.created_at, o.variant_id IS NOT NULL"
        " FROM orders o LEFT JOIN products p ON p.id = o.product_id"
        " WHERE (?1 IS NULL OR instr(lower(o.email), lower(?1)) > 0)"
        "  AND (?2 IS NULL OR o.order_id = ?2)"
        "  AND (?3 IS NULL OR p.category = ?3)"
        "  AND (?4 IS NULL OR o.subcategory = ?4)"
        "  AND (?5 IS NULL OR o.id < ?5)"
        " ORDER BY o.id DESC LIMIT ?6");
    bind_optional(query, 1, filter.email);
    bind_optional(query, 2, filter.order_id);
    bind_optional(query, 3, filter.category);
    bind_optional(query, 4, filter.subcategory);
    if (filter.before_id) {
        query.bind_int(5, *filter.before_id);
    } else {
        query.bind_null(5);
    }
    // With a limit of 0 one row is still fetched, which only decides has_more.
    query.bind_int(6, filter.limit + 1);

    std::vector<wire::Value> rows;
    std::vector<std::int64_t> ids;
    bool has_more = false;
    while (query.step()) {
        // Reached only on the extra row, which is dropped.
        if (static_cast<std::int64_t>(rows.size()) == filter.limit) {
            has_more = true;
            break;
        }
        // A paid order (status 1) marked delivered is reported as status 3; status 1 with any
        // other fulfil status, and every other status, passes through unchanged.
        const bool delivered = !query.column_is_null(9) && query.column_text(9) == "delivered";
        const std::int64_t status = query.column_int(8);
        // ids stays index-aligned with rows for the reissue pass and the cursor.
        ids.push_back(query.column_int(0));
        rows.push_back(wire::Value::object({
            {"orderId", wire::Value(query.column_text(1))},
            {"email", wire::Value(query.column_text(2))},
            {"productTitle", wire::Value(query.column_text(3))},
            {"subcategory", wire::Value(query.column_text(4))},
            {"num", wire::Value(query.column_int(5))},
            {"paymentUsd", wire::Value(from_cents(query.column_int(6)))},
            {"price", wire::Value(from_cents(query.column_int(7)))},
            {"status", wire::Value(status == 1 && delivered ? kDelivered : status)},
            {"createdAt", time_text(query.column_int(10))},
            {"isAccs", wire::Value(query.column_int(11) != 0)},
        }));
    }
    // Runs after the list query has finished stepping, with one query per listed order, so a page
    // of 20 orders runs 20 more queries.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].set_member("records", reissue_records(db, ids[i]));
    }
    // Rows are in descending id order, so ids.back() is the smallest id on the page and the next
    // page starts just below it; nextCursor is null when no row follows.
    return wire::Value::object({
        {"rows", wire::Value::array(std::move(rows))},
        {"nextCursor", has_more ? wire::Value(ids.back()) : wire::Value(nullptr)},
        {"hasMore", wire::Value(has_more)},
    });
}

}  // namespace lumora::shop
