/*
 * Looks up which supplier an item belongs to, stores a reported stock figure on the item's row,
 * and gives the demo supplier's stock for an item. The two database helpers each touch one
 * product_variants row by id.
 */
#include "shop/supplier_stock.hpp"

namespace lumora::shop {

std::optional<std::int64_t> DemoSupplierStock::live_stock(std::string_view,
                                                          std::int64_t external_id) {
    constexpr std::int64_t kSpread = 200;
    // The figure depends only on the id, so repeated calls agree: id 5 gives (185 + 11) % 200 =
    // 196.
    return (external_id * 37 + 11) % kSpread;
}

std::optional<std::string> supplier_of_item(store::Database& db, std::int64_t external_id) {
    store::Statement query = db.prepare(
        "SELECT COALESCE(s.code, '') FROM product_variants v"
        " LEFT JOIN suppliers s ON s.id = v.supplier_id WHERE v.id = ?1");
    // No row for the id means an unknown item. An item with no supplier still returns text, which
    // COALESCE makes empty.
    if (!query.bind_int(1, external_id).step()) {
        return std::nullopt;
    }
    return query.column_text(0);
}

void record_direct_stock(store::Database& db, std::int64_t external_id, std::int64_t stock) {
    store::Transaction tx(db);
    db.prepare("UPDATE product_variants SET direct_stock = ?2 WHERE id = ?1")
        .bind_int(1, external_id)
        .bind_int(2, stock)
        .run();
    tx.commit();
}

}  // namespace lumora::shop
