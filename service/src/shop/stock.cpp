/*
 * Keeps one stock_items row per credential line and moves rows between the states 'available',
 * 'reserved' and 'delivered'. reserve_stock marks available rows for an order; deliver_reserved
 * then hands them over, or release_stock puts them back. take_stock jumps straight from available
 * to delivered. Pools are chosen by product_id and a variant_id that may be NULL, and these
 * queries compare variant_id with IS, so a bound NULL matches the product's own pool where = would
 * match nothing. Rows are taken oldest first, by id.
 */
#include "shop/stock.hpp"

#include <string_view>

namespace lumora::shop {
namespace {

// Fills parameters 1 and 2 of a pool query. A missing variant binds NULL, so the IS comparison
// selects the product-level pool.
void bind_pool(store::Statement& statement, const PoolRef& pool) {
    statement.bind_int(1, pool.product_id);
    if (pool.variant_id) {
        statement.bind_int(2, *pool.variant_id);
    } else {
        statement.bind_null(2);
    }
}

// An empty string counts as blank too.
bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

int add_stock(store::Database& db, const PoolRef& pool, const std::vector<std::string>& lines,
              std::int64_t now) {
    store::Statement insert = db.prepare(
        "INSERT INTO stock_items (product_id, variant_id, secret, added_at)"
        " VALUES (?1, ?2, ?3, ?4)");
    int added = 0;
    for (const std::string& line : lines) {
        if (is_blank(line)) {
            continue;
        }
        // The same prepared statement is rebound and reset for each line. Lines are stored as
        // given, without trimming.
        bind_pool(insert, pool);
        insert.bind_text(3, line).bind_int(4, now).run();
        insert.reset();
        ++added;
    }
    return added;
}

std::int64_t available_stock(store::Database& db, const PoolRef& pool) {
    store::Statement query = db.prepare(
        "SELECT COUNT(*) FROM stock_items"
        " WHERE product_id = ?1 AND variant_id IS ?2 AND state = 'available'");
    bind_pool(query, pool);
    query.step();
    return query.column_int(0);
}

bool reserve_stock(store::Database& db, const PoolRef& pool, std::int64_t count,
                   std::int64_t order_ref) {
    // The count check up front keeps a pool with too few lines from being reserved at all. A count
    // below 1 reserves nothing.
    if (count < 1 || available_stock(db, pool) < count) {
        return false;
    }
    store::Statement update = db.prepare(
        "UPDATE stock_items SET state = 'reserved', order_ref = ?3"
        " WHERE id IN (SELECT id FROM stock_items"
        "  WHERE product_id = ?1 AND variant_id IS ?2 AND state = 'available'"
        "  ORDER BY id LIMIT ?4)");
    bind_pool(update, pool);
    update.bind_int(3, order_ref).bind_int(4, count).run();
    // True only when exactly count rows changed. For example, count 3 with 5 available reserves
    // the three lowest ids.
    return db.changes() == count;
}

std::int64_t reserved_stock(store::Database& db, std::int64_t order_ref) {
    store::Statement query =
        db.prepare("SELECT COUNT(*) FROM stock_items WHERE order_ref = ?1 AND state = 'reserved'");
    query.bind_int(1, order_ref);
    query.step();
    return query.column_int(0);
}

int release_stock(store::Database& db, std::int64_t order_ref) {
    db.prepare(
          "UPDATE stock_items SET state = 'available', order_ref = NULL"
          " WHERE order_ref = ?1 AND state = 'reserved'")
        .bind_int(1, order_ref)
        .run();
    // changes reports the rows this update touched, so an order with nothing reserved answers 0.
    return db.changes();
}

std::optional<std::vector<std::string>> take_stock(store::Database& db, const PoolRef& pool,
                                                   std::int64_t count, std::int64_t order_ref) {
    if (count < 1 || available_stock(db, pool) < count) {
        return std::nullopt;
    }
    store::Statement pick = db.prepare(
        "SELECT id, secret FROM stock_items"
        " WHERE product_id = ?1 AND variant_id IS ?2 AND state = 'available'"
        " ORDER BY id LIMIT ?3");
    bind_pool(pick, pool);
    pick.bind_int(3, count);
    std::vector<std::int64_t> ids;
    std::vector<std::string> lines;
    // Ids and text are collected first, then each row is marked delivered one at a time by id.
    while (pick.step()) {
        ids.push_back(pick.column_int(0));
        lines.push_back(pick.column_text(1));
    }
    store::Statement hand_over =
        db.prepare("UPDATE stock_items SET state = 'delivered', order_ref = ?2 WHERE id = ?1");
    for (const std::int64_t id : ids) {
        hand_over.bind_int(1, id).bind_int(2, order_ref).run();
        hand_over.reset();
    }
    return lines;
}

// The text is read before the update, since afterwards the rows are no longer 'reserved' and the
// query would find none. order_ref stays set on delivered rows.
std::vector<std::string> deliver_reserved(store::Database& db, std::int64_t order_ref) {
    store::Statement query = db.prepare(
        "SELECT secret FROM stock_items WHERE order_ref = ?1 AND state = 'reserved' ORDER BY id");
    query.bind_int(1, order_ref);
    std::vector<std::string> lines;
    while (query.step()) {
        lines.push_back(query.column_text(0));
    }
    db.prepare(
          "UPDATE stock_items SET state = 'delivered' WHERE order_ref = ?1 AND state = 'reserved'")
        .bind_int(1, order_ref)
        .run();
    return lines;
}

}  // namespace lumora::shop
