/*
 * Implements the two paged account queries. Each reads sessionToken, limit and cursor with
 * page_request and resolves the signed-in customer from the token. Then, inside the store's
 * with(), it reads one row more than the page holds and lets page_answer drop that row and turn
 * the last kept row into nextCursor. Orders come from customer_orders and ledger entries from
 * ledger_page; order_item and ledger_item shape each row, and order_item also looks up the order's
 * product. Pages are sorted by (created_at, id) descending, and the cursor carries that same pair.
 */
#include "shop/account_history.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/catalogue.hpp"
#include "shop/ledger.hpp"
#include "shop/orders_rows.hpp"
#include "shop/orders_views.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

// Used when the input has no limit member.
constexpr std::int64_t kDefaultPageSize = 20;

struct PageRequest {
    std::string token;
    std::int64_t limit = kDefaultPageSize;
    std::optional<PageCursor> after;
};

PageRequest page_request(const wire::Value& input) {
    const rpc::InputReader in(input);
    PageRequest request;
    request.token = session_token_of(in);
    if (const wire::Value* limit = in.member("limit")) {
        // A limit that is not a number, or is NaN or infinite, is refused with BAD_REQUEST rather
        // than replaced by the default.
        if (!limit->is(wire::Kind::Number) || !std::isfinite(limit->as_number())) {
            throw rpc::Error("BAD_REQUEST", "字段 limit 必须是数字");
        }
        // Clamped before the conversion, so no huge number is converted.
        const double asked =
            std::clamp(std::trunc(limit->as_number()), static_cast<double>(kMinPageSize),
                       static_cast<double>(kMaxPageSize));
        // The fraction is cut toward zero first: 7.9 asks for 7, and 1e300 becomes kMaxPageSize.
        request.limit = clamp_page_size(static_cast<std::int64_t>(asked));
    }
    if (const wire::Value* cursor = in.member("cursor")) {
        // A cursor that is not a string, or that parse_cursor cannot read, is refused with
        // BAD_REQUEST; with no cursor the page starts at the newest row.
        request.after =
            cursor->is(wire::Kind::String) ? parse_cursor(cursor->as_text()) : std::nullopt;
        if (!request.after) {
            throw rpc::Error("BAD_REQUEST", "分页游标无效，请刷新后重试");
        }
    }
    return request;
}

// The cursor pairs the row's creation time with its id, the same key the queries sort by, so rows
// sharing a timestamp are neither skipped nor repeated across pages.
PageCursor cursor_of(const Order& order) { return {order.created_at, order.row_id}; }
PageCursor cursor_of(const LedgerEntry& entry) { return {entry.created_at, entry.id}; }

// Rows were read with one more than the page holds: that extra row only
// says whether another page exists.
template <class Row>
wire::Value page_answer(std::vector<Row> rows, std::int64_t limit,
                        wire::Value (*item)(store::Database&, const Row&), store::Database& db) {
    wire::Value next(nullptr);
    // With limit 20, a 21st row means more exist: the page keeps 20 rows and nextCursor points at
    // the 20th. With 20 rows or fewer, nextCursor stays null.
    if (static_cast<std::int64_t>(rows.size()) > limit) {
        rows.resize(static_cast<std::size_t>(limit));
        next = wire::Value(cursor_text(cursor_of(rows.back())));
    }
    std::vector<wire::Value> items;
    items.reserve(rows.size());
    for (const Row& row : rows) {
        items.push_back(item(db, row));
    }
    return wire::Value::object(
        {{"items", wire::Value::array(std::move(items))}, {"nextCursor", std::move(next)}});
}

wire::Value time_text(std::int64_t ms) {
    return wire::Value(wire::detail::iso_date_text(static_cast<double>(ms)));
}

// A product that no longer exists yields empty title, title_en and pay_type instead of an error.
// This query runs once for each order on the page.
wire::Value product_of(store::Database& db, std::int64_t product_id) {
    store::Statement query =
        db.prepare("SELECT title, COALESCE(title_en, ''), pay_type FROM products WHERE id = ?1");
    query.bind_int(1, product_id);
    const bool found = query.step();
    return wire::Value::object({
        {"title", wire::Value(found ? query.column_text(0) : std::string())},
        {"title_en", wire::Value(found ? query.column_text(1) : std::string())},
        {"pay_type", wire::Value(found ? query.column_text(2) : std::string())},
    });
}

// Amounts stored in cents are sent in dollars through from_cents, and fulfill_status is derived by
// visible_fulfilment.
wire::Value order_item(store::Database& db, const Order& order) {
    return wire::Value::object({
        {"id", wire::Value(order.row_id)},
        {"order_id", wire::Value(order.order_id)},
        {"product_id", wire::Value(order.product_id)},
        {"num", wire::Value(order.num)},
        {"email", wire::Value(order.email)},
        {"price", wire::Value(from_cents(order.unit_fen))},
        {"paymentUsd", wire::Value(from_cents(order.payment_usd_cents))},
        {"status", wire::Value(order.status)},
        {"kami", wire::Value(order.kami)},
        {"fulfill_status", visible_fulfilment(order)},
        {"payment", wire::Value(order.payment)},
        {"createdAt", time_text(order.created_at)},
        {"product", product_of(db, order.product_id)},
    });
}

// memo is sent as null when the entry has none.
wire::Value ledger_item(store::Database& /*db*/, const LedgerEntry& entry) {
    return wire::Value::object({
        {"id", wire::Value(entry.id)},
        {"type", wire::Value(entry.type)},
        {"createdAt", time_text(entry.created_at)},
        {"memo", entry.memo ? wire::Value(*entry.memo) : wire::Value(nullptr)},
        {"delta", wire::Value(from_cents(entry.delta_cents))},
        {"balanceAfter", wire::Value(from_cents(entry.balance_after_cents))},
    });
}

wire::Value my_orders(const OrderRuntime& runtime, const rpc::Context& ctx,
                      const wire::Value& input) {
    const PageRequest request = page_request(input);
    // The token is checked before the store is entered; what happens for a bad session is up to
    // signed_in_customer.
    const Customer customer = signed_in_customer(store_of(ctx), request.token, runtime.clock());
    return store_of(ctx).with([&](store::Database& db) {
        // limit was clamped by page_request, so limit + 1 stays small.
        return page_answer<Order>(
            customer_orders(db, customer.id, customer.email, request.after, request.limit + 1),
            request.limit, order_item, db);
    });
}

wire::Value ledger(const OrderRuntime& runtime, const rpc::Context& ctx, const wire::Value& input) {
    const PageRequest request = page_request(input);
    const Customer customer = signed_in_customer(store_of(ctx), request.token, runtime.clock());
    return store_of(ctx).with([&](store::Database& db) {
        return page_answer<LedgerEntry>(
            ledger_page(db, customer.id, request.after, request.limit + 1), request.limit,
            ledger_item, db);
    });
}

}  // namespace

std::vector<Order> customer_orders(store::Database& db, std::int64_t customer_id,
                                   std::string_view email, const std::optional<PageCursor>& after,
                                   std::int64_t limit) {
    // Orders match by customer id or by email regardless of case, so orders placed with the
    // account's address while signed out appear too. The row comparison keeps only rows strictly
    // older than the cursor, with ties broken by id; binding NULL to ?3 turns the cursor test off.
    store::Statement query = db.prepare(std::string(kOrderColumns) +
                                        " WHERE (o.customer_id = ?1 OR o.email = ?2 COLLATE NOCASE)"
                                        " AND (?3 IS NULL OR (o.created_at, o.id) < (?3, ?4))"
                                        " ORDER BY o.created_at DESC, o.id DESC LIMIT ?5");
    query.bind_int(1, customer_id).bind_text(2, email);
    if (after) {
        query.bind_int(3, after->created_at).bind_int(4, after->id);
    } else {
        query.bind_null(3).bind_null(4);
    }
    query.bind_int(5, limit);
    std::vector<Order> orders;
    while (query.step()) {
        orders.push_back(read_order(query));
    }
    return orders;
}

void register_account_history_procedures(rpc::Router& router,
                                         const std::shared_ptr<const OrderRuntime>& runtime) {
    // A null runtime is refused when the procedures are registered, instead of on their first
    // call.
    if (!runtime) {
        throw std::invalid_argument("account history procedures need a runtime");
    }
    // Each handler holds its own copy of the shared_ptr, so the runtime lives at least as long as
    // the handler.
    router.query("account.myOrders", [runtime](const rpc::Context& ctx, const wire::Value& in) {
        return my_orders(*runtime, ctx, in);
    });
    router.query("account.ledger", [runtime](const rpc::Context& ctx, const wire::Value& in) {
        return ledger(*runtime, ctx, in);
    });
}

}  // namespace lumora::shop
