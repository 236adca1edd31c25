/*
 * Drives an order through its life. insert_order files the order under a fresh number and reserves
 * stock. record_payment marks it paid and then either delivers it at once or leaves it
 * "processing". deliver, fail_delivery and time_out close it. Each public entry opens its own
 * Transaction, reads the order inside it and commits only when something changed. sweep_orders
 * lists the orders due for a change and advances each one in a separate transaction.
 */
#include "shop/orders.hpp"

#include <utility>

#include "shop/mail.hpp"
#include "shop/mail_texts.hpp"
#include "shop/order_refunds.hpp"
#include "shop/orders_random.hpp"
#include "shop/orders_rows.hpp"

namespace lumora::shop {
namespace {

// These two overloads bind an optional as its value or as SQL NULL, one for text and one for
// integers.
void bind_optional(store::Statement& statement, int index, const std::optional<std::string>& v) {
    if (v) {
        statement.bind_text(index, *v);
    } else {
        statement.bind_null(index);
    }
}

void bind_optional(store::Statement& statement, int index, std::optional<std::int64_t> v) {
    if (v) {
        statement.bind_int(index, *v);
    } else {
        statement.bind_null(index);
    }
}

bool order_number_taken(store::Database& db, const std::string& number) {
    store::Statement query = db.prepare("SELECT 1 FROM orders WHERE order_id = ?1");
    query.bind_text(1, number);
    return query.step();
}

// Puts a newline between lines and none at the end; an empty list gives an empty string.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// The steps below run inside the caller's transaction and work on an order
// read in that same transaction.

void time_out(store::Database& db, const Order& order) {
    // The status change and the stock release run in the same caller's transaction, so a rollback
    // undoes both.
    db.prepare("UPDATE orders SET status = 2 WHERE id = ?1").bind_int(1, order.row_id).run();
    release_stock(db, order.row_id);
}

void deliver(store::Database& db, const Order& order, std::int64_t now) {
    if (reserved_stock(db, order.row_id) < order.num) {
        // Lines were withdrawn from the pool while the order waited: a partial
        // delivery would look complete to the buyer, so it fails as a whole.
        fail_delivery(db, order, now);
        return;
    }
    // A copy carries the delivered credentials into delivery_mail, while the caller's order stays
    // as it was read.
    Order delivered = order;
    delivered.kami = join_lines(deliver_reserved(db, order.row_id));
    db.prepare(
          "UPDATE orders SET fulfill_status = 'delivered', kami = ?2, delivered_at = ?3,"
          " fulfil_after = NULL WHERE id = ?1")
        .bind_int(1, order.row_id)
        .bind_text(2, delivered.kami)
        .bind_int(3, now)
        .run();
    // The buyer may have closed the page; the credentials also go by mail.
    enqueue_mail(db, delivery_mail(delivered), now);
}

}  // namespace

void record_payment(store::Database& db, const Order& order, std::int64_t now,
                    const SettlementPolicy& policy) {
    // paid_at is the time of this call; for a demo settlement that is the current time, not the
    // computed due time.
    db.prepare("UPDATE orders SET status = 1, paid_at = ?2 WHERE id = ?1")
        .bind_int(1, order.row_id)
        .bind_int(2, now)
        .run();
    if (!order.manual_delivery) {
        deliver(db, order, now);
        return;
    }
    // With no fulfil_after_ms in the policy, fulfil_after stays NULL, so neither advance nor the
    // sweep ever delivers the order; only complete_processing or fail_processing end it. For
    // example, fulfil_after_ms 3600000 at now 1000 sets fulfil_after to 3601000.
    store::Statement processing = db.prepare(
        "UPDATE orders SET fulfill_status = 'processing', fulfil_after = ?2 WHERE id = ?1");
    processing.bind_int(1, order.row_id);
    bind_optional(processing, 2,
                  policy.fulfil_after_ms
                      ? std::optional<std::int64_t>(now + *policy.fulfil_after_ms)
                      : std::nullopt);
    processing.run();
}

namespace {

bool is_processing(const Order& order) {
    return order.status == kPaid && order.fulfill_status == "processing";
}

// Brings an order read in the current transaction up to date; true when it
// changed.
bool advance(store::Database& db, const Order& order, std::int64_t now,
             const SettlementPolicy& policy) {
    // Demo settlement is tested before expiry. For example, created_at 0, an auto-settle delay of
    // 60000, expires_at 900000 and now 1000000 give a due time of 60000, which falls before
    // expiry, so the order is paid even though now is past expires_at.
    if (order.status == kWaiting) {
        if (demo_payment_time(order.created_at, order.expires_at, now, policy)) {
            record_payment(db, order, now, policy);
            return true;
        }
        if (now >= order.expires_at) {
            time_out(db, order);
            return true;
        }
        return false;
    }
    // A processing order with a NULL fulfil_after never reaches deliver here.
    if (is_processing(order) && order.fulfil_after && *order.fulfil_after <= now) {
        deliver(db, order, now);
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::int64_t> demo_payment_time(std::int64_t created_at, std::int64_t expires_at,
                                              std::int64_t now, const SettlementPolicy& policy) {
    if (!policy.auto_settle_after_ms) {
        return std::nullopt;
    }
    const std::int64_t due = created_at + *policy.auto_settle_after_ms;
    // The due time must have passed and must fall strictly before expiry; a due time equal to
    // expires_at gives nothing, so the order times out instead.
    if (due <= now && due < expires_at) {
        return due;
    }
    return std::nullopt;
}

std::optional<Order> find_order(store::Database& db, std::string_view order_id) {
    store::Statement query = db.prepare(std::string(kOrderColumns) + " WHERE order_id = ?1");
    query.bind_text(1, order_id);
    if (!query.step()) {
        return std::nullopt;
    }
    return read_order(query);
}

std::vector<Order> orders_for_email(store::Database& db, std::string_view email, int limit) {
    // Lists newest first and matches the email without regard to case.
    store::Statement query = db.prepare(
        std::string(kOrderColumns) + " WHERE email = ?1 COLLATE NOCASE ORDER BY id DESC LIMIT ?2");
    query.bind_text(1, email);
    query.bind_int(2, limit);
    std::vector<Order> found;
    while (query.step()) {
        found.push_back(read_order(query));
    }
    return found;
}

bool is_known_pay_code(store::Database& db, std::string_view code) {
    // A code counts as known when any order or recharge carries it; one row from either table is
    // enough.
    store::Statement query = db.prepare(
        "SELECT 1 FROM orders WHERE pay_code = ?1 UNION ALL SELECT 1 FROM recharges"
        " WHERE pay_code = ?1");
    query.bind_text(1, code);
    return query.step();
}

std::optional<Order> insert_order(store::Database& db, const NewOrder& order, std::int64_t now) {
    // Draws numbers until one is unused; the check and the insert share the caller's transaction.
    std::string number = new_order_number();
    while (order_number_taken(db, number)) {
        number = new_order_number();
    }
    store::Statement insert = db.prepare(
        "INSERT INTO orders (order_id, product_id, variant_id, subcategory, num, email,"
        " customer_id, price_fen, payment_usd_cents, payment, pay_code, pay_currency,"
        " pay_network, pay_address, pay_amount, pay_memo, locale, delivery, created_at,"
        " expires_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
        " ?18, ?19, ?20)");
    insert.bind_text(1, number).bind_int(2, order.pool.product_id);
    bind_optional(insert, 3, order.pool.variant_id);
    insert.bind_text(4, order.subcategory).bind_int(5, order.num).bind_text(6, order.email);
    bind_optional(insert, 7, order.customer_id);
    insert.bind_int(8, order.unit_fen)
        .bind_int(9, order.payment_usd_cents)
        .bind_text(10, order.payment);
    bind_optional(insert, 11, order.pay_code);
    if (order.crypto) {
        insert.bind_text(12, order.crypto->currency)
            .bind_text(13, order.crypto->network)
            .bind_text(14, order.crypto->address)
            .bind_text(15, order.crypto->amount);
        bind_optional(insert, 16, order.crypto->memo);
    } else {
        // Without crypto details, columns 12 to 16 (currency, network, address, amount, memo) are
        // all NULL.
        for (int column = 12; column <= 16; ++column) {
            insert.bind_null(column);
        }
    }
    // expires_at is now plus the order's lifetime; for example, now 1000 and a lifetime of 900000
    // give 901000.
    insert.bind_text(17, order.locale)
        .bind_text(18, order.manual_delivery ? "manual" : "instant")
        .bind_int(19, now)
        .bind_int(20, now + order.lifetime_ms)
        .run();
    // last_insert_rowid is read straight after the insert, so the reservation is tied to this
    // order's row.
    if (!reserve_stock(db, order.pool, order.num, db.last_insert_rowid())) {
        return std::nullopt;  // the caller's transaction rolls the order back
    }
    // The row is read back, so the caller also gets the columns the insert left to the table.
    return find_order(db, number);
}

std::optional<Order> create_order(store::Database& db, const NewOrder& order, std::int64_t now) {
    store::Transaction tx(db);
    std::optional<Order> created = insert_order(db, order, now);
    if (created) {
        tx.commit();
    }
    return created;
}

std::optional<Order> refresh_order(store::Database& db, std::string_view order_id, std::int64_t now,
                                   const SettlementPolicy& policy) {
    store::Transaction tx(db);
    std::optional<Order> order = find_order(db, order_id);
    if (!order) {
        return std::nullopt;
    }
    // An unchanged order is returned as read, with nothing committed. A changed one is read again,
    // so the caller sees its new state.
    if (advance(db, *order, now, policy)) {
        order = find_order(db, order_id);
        tx.commit();
    }
    return order;
}

PayOutcome pay_order(store::Database& db, std::string_view order_id, std::int64_t now,
                     const SettlementPolicy& policy) {
    store::Transaction tx(db);
    const std::optional<Order> order = find_order(db, order_id);
    if (!order) {
        return PayOutcome::NotFound;
    }
    // Stored states are checked before the clock. An order still waiting past expires_at is timed
    // out, and that change is committed before TimedOut is returned.
    if (order->status == kPaid) {
        return PayOutcome::AlreadyPaid;
    }
    if (order->status == kTimedOut) {
        return PayOutcome::TimedOut;
    }
    if (now >= order->expires_at) {
        time_out(db, *order);
        tx.commit();
        return PayOutcome::TimedOut;
    }
    record_payment(db, *order, now, policy);
    tx.commit();
    return PayOutcome::Paid;
}

bool complete_processing(store::Database& db, std::string_view order_id, std::int64_t now) {
    store::Transaction tx(db);
    const std::optional<Order> order = find_order(db, order_id);
    // Once the order has left "processing", a repeated call returns false and changes nothing.
    if (!order || !is_processing(*order)) {
        return false;
    }
    deliver(db, *order, now);
    tx.commit();
    return true;
}

bool fail_processing(store::Database& db, std::string_view order_id, std::int64_t now) {
    store::Transaction tx(db);
    const std::optional<Order> order = find_order(db, order_id);
    if (!order || !is_processing(*order)) {
        return false;
    }
    fail_delivery(db, *order, now);
    tx.commit();
    return true;
}

int sweep_orders(store::Database& db, std::int64_t now, const SettlementPolicy& policy) {
    // Listing and changing are split. The ids are gathered first, then each order is read again in
    // its own transaction, since it may have changed in between. When advance returns false, that
    // transaction is not committed.
    std::vector<std::string> due;
    {
        // -1 switches the demo settlement test off without a second query.
        store::Statement query = db.prepare(
            "SELECT order_id FROM orders"
            " WHERE (status = 0 AND (expires_at <= ?1 OR (?2 >= 0 AND created_at + ?2 <= ?1)))"
            "  OR (fulfill_status = 'processing' AND fulfil_after <= ?1)"
            " ORDER BY id LIMIT 500");
        // The limit keeps one sweep to the 500 oldest due orders; the rest come up in later calls.
        query.bind_int(1, now).bind_int(2, policy.auto_settle_after_ms.value_or(-1));
        while (query.step()) {
            due.push_back(query.column_text(0));
        }
    }
    int changed = 0;
    for (const std::string& order_id : due) {
        store::Transaction tx(db);
        const std::optional<Order> order = find_order(db, order_id);
        // Only orders whose change was committed are counted.
        if (order && advance(db, *order, now, policy)) {
            tx.commit();
            ++changed;
        }
    }
    return changed;
}

}  // namespace lumora::shop
