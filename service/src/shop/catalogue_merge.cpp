// Merging one platform into another, collapsed or subcategory by subcategory.
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "shop/catalogue_codes.hpp"
#include "shop/catalogue_structure.hpp"

namespace lumora::shop {
namespace {

using Kind = CatalogueRefused::Kind;

// Binds the three texts to ?1..?3, runs the statement and answers how many rows that statement
// changed.
std::int64_t count_changes(store::Database& db, std::string_view sql, const std::string& a,
                           const std::string& b, const std::string& c) {
    db.prepare(sql).bind_text(1, a).bind_text(2, b).bind_text(3, c).run();
    return db.changes();
}

// Collapse: the whole source becomes one subcategory of the target; of
// several mappings to one supplier the first (in display order) survives.
void collapse(store::Database& db, const CategoryRow& source, const CategoryRow& target,
              const std::vector<SubcategoryRow>& subs, Merged& out, std::int64_t now) {
    // The target may already have a subcategory with the source's code. In that case a suffixed
    // code is used, for example "steam" becomes "steam-2".
    const std::string code = free_subcategory_code(db, target.id, source.code);
    const SubcategoryRow merged = require_subcategory(
        db, add_subcategory(db, target, code, source.label_zh, source.label_en));
    store::Statement links = db.prepare(
        "SELECT l.supplier_id, l.external_cat_id, l.enabled FROM supplier_links l"
        " JOIN subcategories s ON s.id = l.subcategory_id WHERE s.category_id = ?1"
        " ORDER BY s.sort_order, s.id, l.id");
    // Rows are read in display order of the source's subcategories, then by link id. That order
    // decides which mapping survives for a supplier.
    links.bind_int(1, source.id);
    std::vector<std::tuple<std::int64_t, std::optional<std::string>, std::int64_t>> found;
    while (links.step()) {
        found.emplace_back(links.column_int(0),
                           links.column_is_null(1)
                               ? std::nullopt
                               : std::optional<std::string>(links.column_text(1)),
                           links.column_int(2));
    }
    // All links are gathered into `found` and the read is reset before any insert writes to the
    // same table.
    links.reset();
    std::set<std::int64_t> kept;
    for (const auto& [supplier, external, enabled] : found) {
        // A later mapping to an already kept supplier is not copied. It is reported in
        // dropped_links with its external id.
        if (!kept.insert(supplier).second) {
            out.dropped_links.push_back({supplier, external});
            continue;
        }
        store::Statement insert = db.prepare(
            "INSERT INTO supplier_links (subcategory_id, supplier_id, external_cat_id, enabled)"
            " VALUES (?1, ?2, ?3, ?4)");
        insert.bind_int(1, merged.id).bind_int(2, supplier);
        external ? insert.bind_text(3, *external) : insert.bind_null(3);
        insert.bind_int(4, enabled).run();
    }
    // The first subcategory's minimum-order rule (in display order) survives.
    db.prepare(
          "INSERT OR REPLACE INTO min_order_rules (category, subcategory, min_qty, step)"
          " SELECT ?3, ?4, r.min_qty, r.step FROM min_order_rules r"
          " JOIN subcategories s ON s.code = r.subcategory AND s.category_id = ?2"
          " WHERE r.category = ?1 ORDER BY s.sort_order, s.id LIMIT 1")
        .bind_text(1, source.code)
        .bind_int(2, source.id)
        .bind_text(3, target.code)
        .bind_text(4, code)
        .run();
    // Any rule still naming the source platform is removed, including the one just copied from it.
    db.prepare("DELETE FROM min_order_rules WHERE category = ?1").bind_text(1, source.code).run();
    // Items of every source subcategory go into the one merged subcategory.
    for (const SubcategoryRow& sub : subs) {
        move_items(db, source.code, sub.code, target, merged, now);
    }
    // The merged type reads as the platform it was.
    db.prepare(
          "UPDATE product_types SET label_zh = ?3, label_en = ?4, label_ja = NULL, label_ko = NULL"
          " WHERE subcategory = ?2 AND product_id IN"
          "  (SELECT id FROM products WHERE kind = 'social' AND category = ?1)")
        .bind_text(1, target.code)
        .bind_text(2, code)
        .bind_text(3, source.label_zh)
        .bind_text(4, source.label_en)
        .run();
    // Every non-social product and partner listing of the source lands on the single merged code,
    // whatever its subcategory was. Only these two updates count toward moved_products.
    for (const std::string_view sql : {
             "UPDATE products SET category = ?2, subcategory = ?3"
             " WHERE category = ?1 AND kind <> 'social'",
             "UPDATE partner_products SET category = ?2, subcategory = ?3 WHERE category = ?1",
         }) {
        out.moved_products += count_changes(db, sql, source.code, target.code, code);
    }
    for (const std::string_view sql : {
             "UPDATE logical_variants SET category = ?2, subcategory = ?3 WHERE category = ?1",
             "UPDATE product_bindings SET category = ?2, subcategory = ?3 WHERE category = ?1",
         }) {
        count_changes(db, sql, source.code, target.code, code);
    }
}

// Preserve: each subcategory moves as "<source>-<code>"; a binding to the
// whole source platform becomes one binding per moved subcategory.
void preserve(store::Database& db, const CategoryRow& source, const CategoryRow& target,
              const std::vector<SubcategoryRow>& subs, Merged& out, std::int64_t now) {
    std::vector<std::string> codes;
    for (const SubcategoryRow& sub : subs) {
        // For example, source "psn" with subcategory "us" moves as "psn-us". relocate_subcategory
        // is called with keep_order false.
        const std::string code = source.code + "-" + sub.code;
        out.moved_products += relocate_subcategory(db, sub, target, code, false, now);
        codes.push_back(code);
    }
    // Whole-platform bindings are copied once per new code and then deleted. With no subcategories
    // they are left alone, and the category rewrite below retargets them.
    if (!codes.empty()) {
        for (const std::string& code : codes) {
            db.prepare(
                  "INSERT INTO product_bindings (product_id, supplier_id, category, subcategory,"
                  " logical_variant_id, created_at)"
                  " SELECT product_id, supplier_id, ?2, ?3, logical_variant_id, created_at"
                  " FROM product_bindings WHERE category = ?1 AND subcategory IS NULL ORDER BY id")
                .bind_text(1, source.code)
                .bind_text(2, target.code)
                .bind_text(3, code)
                .run();
        }
        db.prepare("DELETE FROM product_bindings WHERE category = ?1 AND subcategory IS NULL")
            .bind_text(1, source.code)
            .run();
    }
    // Rows still naming the source after the relocations keep their subcategory and only change
    // platform. Products and listings among them add to moved_products.
    for (const std::string_view sql : {
             "UPDATE products SET category = ?2 WHERE category = ?1 AND kind <> 'social'",
             "UPDATE partner_products SET category = ?2 WHERE category = ?1",
         }) {
        db.prepare(sql).bind_text(1, source.code).bind_text(2, target.code).run();
        out.moved_products += db.changes();
    }
    for (const std::string_view sql : {
             "UPDATE logical_variants SET category = ?2 WHERE category = ?1",
             "UPDATE product_bindings SET category = ?2 WHERE category = ?1",
         }) {
        db.prepare(sql).bind_text(1, source.code).bind_text(2, target.code).run();
    }
    // Drops any minimum-order rule that still names the source platform.
    db.prepare("DELETE FROM min_order_rules WHERE category = ?1").bind_text(1, source.code).run();
}

}  // namespace

Merged merge_category_into(store::Database& db, std::int64_t source_id, std::int64_t target_id,
                           MergeMode mode, std::int64_t now) {
    // Refused before the transaction opens, so the store is not touched.
    if (source_id == target_id) {
        refuse_catalogue(Kind::BadRequest, "不能把分类合并到它自己");
    }
    store::Transaction tx(db);
    const CategoryRow source = require_category(db, source_id);
    const CategoryRow target = require_category(db, target_id);
    const std::vector<SubcategoryRow> subs = subcategories_of(db, source.id);
    Merged out;
    // Counts the source's subcategories as they were before the merge, in either mode.
    out.moved_subs = static_cast<std::int64_t>(subs.size());
    if (mode == MergeMode::Collapse) {
        collapse(db, source, target, subs, out, now);
    } else {
        preserve(db, source, target, subs, out, now);
    }
    // Runs after either mode, so any product naming the source as its supplier category now names
    // the target.
    db.prepare("UPDATE products SET supplier_category = ?2 WHERE supplier_category = ?1")
        .bind_text(1, source.code)
        .bind_text(2, target.code)
        .run();
    // The emptied base product stays as a record (old orders name it) but
    // is withdrawn from the storefront.
    db.prepare(
          "UPDATE products SET enabled = 0 WHERE kind = 'social' AND category = ?1"
          " AND NOT EXISTS (SELECT 1 FROM product_types t WHERE t.product_id = products.id)")
        .bind_text(1, source.code)
        .run();
    // The source row goes last, after every reference to its code has been rewritten. A refusal
    // before commit leaves the source intact.
    db.prepare("DELETE FROM categories WHERE id = ?1").bind_int(1, source.id).run();
    tx.commit();
    return out;
}

}  // namespace lumora::shop
