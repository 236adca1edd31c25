/*
 * Changes a customer's stored balance, records each change as a ledger row, and pages through
 * those rows. move_balance and debit_if_covered each run one UPDATE on the customer row. Only once
 * that UPDATE has touched exactly one row do they call write_row, which reads the new balance back
 * and inserts a row carrying it. The UPDATE and the insert rely on the caller's transaction.
 * ledger_page reads the rows newest first behind a keyset cursor.
 */
#include "shop/ledger.hpp"

namespace lumora::shop {

namespace {

void bind_optional(store::Statement& statement, int index, std::optional<std::int64_t> value) {
    if (value) {
        statement.bind_int(index, *value);
    } else {
        statement.bind_null(index);
    }
}

// The row for a balance change just made; answers the balance after it.
std::int64_t write_row(store::Database& db, const LedgerMove& move, std::int64_t delta,
                       std::int64_t now) {
    store::Statement balance = db.prepare("SELECT balance_cents FROM customers WHERE id = ?1");
    balance.bind_int(1, move.customer_id);
    // The customer row is known to exist because the caller's UPDATE just touched it, and reading
    // it on the same connection gives the balance including this change.
    balance.step();
    const std::int64_t after = balance.column_int(0);
    store::Statement insert = db.prepare(
        "INSERT INTO ledger (customer_id, type, delta_cents, balance_after_cents, memo,"
        " recharge_id, order_ref, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bind_int(1, move.customer_id)
        .bind_text(2, move.type)
        .bind_int(3, delta)
        .bind_int(4, after);
    if (move.memo) {
        insert.bind_text(5, *move.memo);
    } else {
        insert.bind_null(5);
    }
    bind_optional(insert, 6, move.recharge_id);
    bind_optional(insert, 7, move.order_ref);
    insert.bind_int(8, now).run();
    return after;
}

}  // namespace

std::int64_t move_balance(store::Database& db, const LedgerMove& move, std::int64_t now) {
    db.prepare("UPDATE customers SET balance_cents = balance_cents + ?2 WHERE id = ?1")
        .bind_int(1, move.customer_id)
        .bind_int(2, move.delta_cents)
        .run();
    // Zero changed rows means there is no customer with that id, and throwing before write_row
    // leaves no ledger row.
    if (db.changes() != 1) {
        throw store::StoreError("no customer " + std::to_string(move.customer_id));
    }
    return write_row(db, move, move.delta_cents, now);
}

std::optional<std::int64_t> debit_if_covered(store::Database& db, const LedgerMove& move,
                                             std::int64_t cents, std::int64_t now) {
    if (cents <= 0) {
        throw store::StoreError("a debit must take a positive amount");
    }
    // The balance test sits in the WHERE clause, so a short balance updates nothing: with 500 held
    // and 800 asked, changes() reads 0, nothing is answered and no ledger row is written.
    db.prepare(
          "UPDATE customers SET balance_cents = balance_cents - ?1"
          " WHERE id = ?2 AND balance_cents >= ?1")
        .bind_int(1, cents)
        .bind_int(2, move.customer_id)
        .run();
    if (db.changes() != 1) {
        return std::nullopt;
    }
    return write_row(db, move, -cents, now);
}

std::vector<LedgerEntry> ledger_page(store::Database& db, std::int64_t customer_id,
                                     const std::optional<PageCursor>& after, std::int64_t limit) {
    // The row-value comparison keeps rows strictly older than the cursor, with id breaking ties on
    // equal created_at; null ?2 and ?3 give the first page.
    store::Statement query = db.prepare(
        "SELECT id, type, delta_cents, balance_after_cents, memo, created_at FROM ledger"
        " WHERE customer_id = ?1 AND (?2 IS NULL OR (created_at, id) < (?2, ?3))"
        " ORDER BY created_at DESC, id DESC LIMIT ?4");
    query.bind_int(1, customer_id);
    if (after) {
        query.bind_int(2, after->created_at).bind_int(3, after->id);
    } else {
        query.bind_null(2).bind_null(3);
    }
    query.bind_int(4, limit);
    std::vector<LedgerEntry> entries;
    while (query.step()) {
        entries.push_back(LedgerEntry{
            query.column_int(0), query.column_text(1), query.column_int(2), query.column_int(3),
            query.column_is_null(4) ? std::nullopt : std::optional(query.column_text(4)),
            query.column_int(5)});
    }
    return entries;
}

}  // namespace lumora::shop
