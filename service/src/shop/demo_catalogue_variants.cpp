/*
 * Adds three extra items and two extra logical variants to the demo catalogue, plus title
 * attributes on the "Fresh" variants of product 80. Each new item copies its type, labels and sort
 * order from a "like" item through insert_item. new_variant copies the category and subcategory of
 * an existing variant. The seed runs inside one transaction and only when items 8001, 8101 and
 * 8201 exist and 8004 does not. Once it commits, 8004 exists, so a later run writes nothing.
 */
#include "shop/demo_catalogue_variants.hpp"

#include <string>

#include "shop/lv_grouping.hpp"

namespace lumora::shop {
namespace {

constexpr std::int64_t kAccsMarket = 1;
constexpr std::int64_t kBuyAccs = 2;

struct DemoItem {
    std::int64_t id;
    std::int64_t like;  // the demo item whose type and titles it shares
    std::int64_t supplier_id;
    std::int64_t sell_cents;
    std::int64_t cost_cents;
};

// The logical variant of an item.
std::int64_t variant_of(store::Database& db, std::int64_t item_id) {
    store::Statement query =
        db.prepare("SELECT logical_variant_id FROM product_variants WHERE id = ?1");
    query.bind_int(1, item_id).step();
    return query.column_int(0);
}

// Everything not carried in DemoItem comes from the row with id item.like. If that row is missing,
// the SELECT yields nothing and no item is inserted.
void insert_item(store::Database& db, const DemoItem& item, std::int64_t lv_id, std::int64_t rank) {
    db.prepare(
          "INSERT INTO product_variants (id, type_id, label_zh, label_en, sell_cents, sort_order,"
          " logical_variant_id, supplier_id, cost_cents, member_rank)"
          " SELECT ?1, type_id, label_zh, label_en, ?2, sort_order, ?3, ?4, ?5, ?6"
          " FROM product_variants WHERE id = ?7")
        .bind_int(1, item.id)
        .bind_int(2, item.sell_cents)
        .bind_int(3, lv_id)
        .bind_int(4, item.supplier_id)
        .bind_int(5, item.cost_cents)
        .bind_int(6, rank)
        .bind_int(7, item.like)
        .run();
}

// A variant of its own in the subcategory of `like`'s variant.
std::int64_t new_variant(store::Database& db, std::int64_t like, bool enabled, const char* status) {
    // The copy gets sort_order + 1, so it sorts right after the variant it was copied from. The
    // caller reads the new id from last_insert_rowid.
    db.prepare(
          "INSERT INTO logical_variants (category, subcategory, sort_order, enabled, status)"
          " SELECT category, subcategory, sort_order + 1, ?2, ?3 FROM logical_variants"
          " WHERE id = ?1")
        .bind_int(1, like)
        .bind_int(2, enabled ? 1 : 0)
        .bind_text(3, status)
        .run();
    return db.last_insert_rowid();
}

// Only variants whose type belongs to base_product_id with subcategory `type` are updated. Each
// one gets the JSON that title_attrs builds from its English and Chinese labels.
void write_attrs(store::Database& db, std::int64_t base_product_id, const std::string& type) {
    store::Statement items = db.prepare(
        "SELECT v.id, v.label_en, v.label_zh FROM product_variants v"
        " JOIN product_types t ON t.id = v.type_id WHERE t.product_id = ?1"
        " AND t.subcategory = ?2 ORDER BY v.id");
    items.bind_int(1, base_product_id).bind_text(2, type);
    store::Statement write = db.prepare("UPDATE product_variants SET attrs = ?2 WHERE id = ?1");
    while (items.step()) {
        write.bind_int(1, items.column_int(0))
            .bind_text(2, title_attrs(items.column_text(1), items.column_text(2)).dump())
            .run();
        write.reset();
    }
}

}  // namespace

bool seed_demo_logical_variants(store::Store& store) {
    return store.with([](store::Database& db) {
        store::Transaction tx(db);
        // Reads both counts in one row. Column 0 must be 3 and column 1 must be 0, which means the
        // demo items are present and this seed has not written 8004 yet.
        store::Statement state = db.prepare(
            "SELECT (SELECT COUNT(*) FROM product_variants WHERE id IN (8001, 8101, 8201)),"
            " (SELECT COUNT(*) FROM product_variants WHERE id = 8004)");
        state.step();
        const bool ready = state.column_int(0) == 3 && state.column_int(1) == 0;
        state.reset();
        if (!ready) {
            return false;
        }
        // The demo's items bought straight from the supplier are listed
        // through variants that are direct themselves.
        db.execute(
            "UPDATE logical_variants SET sourcing_mode = 'direct' WHERE sourcing_mode IS NULL"
            " AND id IN (SELECT logical_variant_id FROM product_variants"
            "  WHERE sourcing_mode = 'direct')");
        // Another supplier's item behind "E-mail verified", next in line.
        insert_item(db, {8103, 8101, kBuyAccs, 48, 26}, variant_of(db, 8101), 1);
        // The same Instagram item from the other supplier, not listed yet:
        // suggestions group it with 8001.
        insert_item(db, {8004, 8001, kAccsMarket, 40, 21},
                    new_variant(db, variant_of(db, 8001), false, "active"), 0);
        // An automatic grouping awaiting review: join "US +1 · session".
        const std::int64_t target = variant_of(db, 8201);
        // Created from the target's own variant so it shares that category and subcategory. It is
        // then pointed at the target with confidence 0.72, and stays enabled but pending review.
        const std::int64_t pending = new_variant(db, target, true, "pending_review");
        db.prepare(
              "UPDATE logical_variants SET target_lv_id = ?2, confidence = 0.72,"
              " label_zh = '美国 +1 · session', label_en = 'US +1 · session' WHERE id = ?1")
            .bind_int(1, pending)
            .bind_int(2, target)
            .run();
        // Rank 0 makes 8203 the only item of the pending variant. 8103 instead joins 8101's
        // existing variant at rank 1.
        insert_item(db, {8203, 8201, kBuyAccs, 115, 63}, pending, 0);
        write_attrs(db, 80, "Fresh");
        tx.commit();
        return true;
    });
}

}  // namespace lumora::shop
