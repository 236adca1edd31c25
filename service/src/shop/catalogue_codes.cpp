/*
 * Looks up categories and subcategories for the console and moves supplier items between them; a
 * missing or clashing target makes it throw CatalogueRefused. Items are product_variants under a
 * product_types row, and that row ties a platform's base social product to a subcategory code.
 * Moving items therefore means repointing variants or type rows, and then refiling their
 * stock_items. Tables that name platforms and subcategories by code are rewritten separately.
 * relocate_subcategory runs the steps in this order: it updates the subcategories row, moves the
 * items, and then rewrites the codes.
 */
#include "shop/catalogue_codes.hpp"

#include <string>

namespace lumora::shop {
namespace {

using Kind = CatalogueRefused::Kind;

// Gives nothing when the product has no type for that subcategory code.
std::optional<std::int64_t> type_of(store::Database& db, std::int64_t product_id,
                                    std::string_view sub) {
    store::Statement query =
        db.prepare("SELECT id FROM product_types WHERE product_id = ?1 AND subcategory = ?2");
    query.bind_int(1, product_id).bind_text(2, sub);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.column_int(0);
}

// The subcategory's product_types row under the base product, made from the
// subcategory's names when missing.
std::int64_t ensure_type(store::Database& db, std::int64_t product_id, const SubcategoryRow& sub) {
    if (const std::optional<std::int64_t> found = type_of(db, product_id, sub.code)) {
        return *found;
    }
    // A new type goes after the product's last one; when there is none, COALESCE gives -1, so the
    // first type gets order 0.
    db.prepare(
          "INSERT INTO product_types (product_id, subcategory, label_zh, label_en, sort_order)"
          " VALUES (?1, ?2, ?3, ?4,"
          "  (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM product_types WHERE product_id = ?1))")
        .bind_int(1, product_id)
        .bind_text(2, sub.code)
        .bind_text(3, sub.label_zh)
        .bind_text(4, sub.label_en)
        .run();
    return db.last_insert_rowid();
}

// Binds the old platform, the old subcategory, the new platform and the new subcategory as ?1 to
// ?4.
void run_rewrite(store::Database& db, std::string_view sql, const std::string& a,
                 const std::string& b, const std::string& c, const std::string& d) {
    db.prepare(sql).bind_text(1, a).bind_text(2, b).bind_text(3, c).bind_text(4, d).run();
}

}  // namespace

// Always throws, so code after a call runs only when the check passed.
void refuse_catalogue(CatalogueRefused::Kind kind, const std::string& message) {
    throw CatalogueRefused(kind, message);
}

CategoryRow require_category(store::Database& db, std::int64_t id) {
    store::Statement query =
        db.prepare("SELECT id, code, label_zh, label_en, icon FROM categories WHERE id = ?1");
    query.bind_int(1, id);
    if (!query.step()) {
        refuse_catalogue(Kind::NotFound, "分类不存在：" + std::to_string(id));
    }
    return {query.column_int(0), query.column_text(1), query.column_text(2), query.column_text(3),
            query.column_text(4)};
}

// An unknown code gives nothing rather than throwing; a known one is read in full through
// require_category.
std::optional<CategoryRow> category_by_code(store::Database& db, std::string_view code) {
    store::Statement query = db.prepare("SELECT id FROM categories WHERE code = ?1");
    query.bind_text(1, code);
    if (!query.step()) {
        return std::nullopt;
    }
    return require_category(db, query.column_int(0));
}

SubcategoryRow require_subcategory(store::Database& db, std::int64_t id) {
    // Joins the category so the row carries the platform's code, which the code-based moves need.
    store::Statement query = db.prepare(
        "SELECT s.id, s.category_id, c.code, s.code, s.label_zh, s.label_en"
        " FROM subcategories s JOIN categories c ON c.id = s.category_id WHERE s.id = ?1");
    query.bind_int(1, id);
    if (!query.step()) {
        refuse_catalogue(Kind::NotFound, "子分类不存在：" + std::to_string(id));
    }
    return {query.column_int(0),  query.column_int(1),  query.column_text(2),
            query.column_text(3), query.column_text(4), query.column_text(5)};
}

bool subcategory_code_taken(store::Database& db, std::int64_t category_id, std::string_view code) {
    store::Statement query =
        db.prepare("SELECT 1 FROM subcategories WHERE category_id = ?1 AND code = ?2");
    query.bind_int(1, category_id).bind_text(2, code);
    return query.step();
}

std::string free_subcategory_code(store::Database& db, std::int64_t category_id,
                                  const std::string& wanted) {
    std::string code = wanted;
    // Appends -2, -3 and so on to the original code; with "pro" and "pro-2" taken, it returns
    // "pro-3".
    for (int n = 2; subcategory_code_taken(db, category_id, code); ++n) {
        code = wanted + "-" + std::to_string(n);
    }
    return code;
}

std::int64_t next_subcategory_order(store::Database& db, std::int64_t category_id) {
    // COALESCE gives the first subcategory of an empty category order 1.
    store::Statement query = db.prepare(
        "SELECT COALESCE(MAX(sort_order), 0) + 1 FROM subcategories WHERE category_id = ?1");
    query.bind_int(1, category_id);
    query.step();
    return query.column_int(0);
}

std::optional<std::int64_t> base_product(store::Database& db, const CategoryRow& platform,
                                         bool create, std::int64_t now) {
    // Prefers enabled products, then the lowest id, so a platform with several social products
    // resolves to one row.
    store::Statement query = db.prepare(
        "SELECT id FROM products WHERE kind = 'social' AND category = ?1"
        " ORDER BY enabled DESC, id LIMIT 1");
    query.bind_text(1, platform.code);
    if (query.step()) {
        return query.column_int(0);
    }
    // Without create, a missing base product gives nothing; with create, one is inserted from the
    // platform's labels and icon, with `now` as its creation time.
    if (!create) {
        return std::nullopt;
    }
    db.prepare(
          "INSERT INTO products (kind, title, title_en, category, icon, created_at)"
          " VALUES ('social', ?1, ?2, ?3, ?4, ?5)")
        .bind_text(1, platform.label_zh)
        .bind_text(2, platform.label_en)
        .bind_text(3, platform.code)
        .bind_text(4, platform.icon)
        .bind_int(5, now)
        .run();
    return db.last_insert_rowid();
}

std::int64_t move_items(store::Database& db, const std::string& from_platform,
                        const std::string& from_sub, const CategoryRow& to,
                        const SubcategoryRow& to_sub, std::int64_t now) {
    // Returns 0 when the source platform, its base product or its type is missing, or when source
    // and target are the same.
    const std::optional<CategoryRow> from = category_by_code(db, from_platform);
    const std::optional<std::int64_t> from_base =
        from ? base_product(db, *from, false, now) : std::nullopt;
    if (!from_base) {
        return 0;
    }
    const std::optional<std::int64_t> from_type = type_of(db, *from_base, from_sub);
    if (!from_type) {
        return 0;
    }
    const std::int64_t to_base = *base_product(db, to, true, now);
    if (to_base == *from_base && from_sub == to_sub.code) {
        return 0;
    }
    std::int64_t target = *from_type;
    // If the target already has a type for the code, the variants are repointed before the emptied
    // source type is deleted. Otherwise the source type row itself is moved and renamed, and keeps
    // its labels and order.
    if (const std::optional<std::int64_t> existing = type_of(db, to_base, to_sub.code)) {
        target = *existing;
        db.prepare("UPDATE product_variants SET type_id = ?1 WHERE type_id = ?2")
            .bind_int(1, target)
            .bind_int(2, *from_type)
            .run();
        db.prepare("DELETE FROM product_types WHERE id = ?1").bind_int(1, *from_type).run();
    } else {
        db.prepare("UPDATE product_types SET product_id = ?1, subcategory = ?2 WHERE id = ?3")
            .bind_int(1, to_base)
            .bind_text(2, to_sub.code)
            .bind_int(3, *from_type)
            .run();
    }
    // Only stock rows still filed under the source base product are refiled, and only those tied
    // to a variant in the target type.
    db.prepare(
          "UPDATE stock_items SET product_id = ?1 WHERE product_id = ?2"
          " AND variant_id IN (SELECT id FROM product_variants WHERE type_id = ?3)")
        .bind_int(1, to_base)
        .bind_int(2, *from_base)
        .bind_int(3, target)
        .run();
    // Counts every variant of the target type, including ones it already had; merging 2 items into
    // a type that holds 3 returns 5.
    store::Statement count = db.prepare("SELECT COUNT(*) FROM product_variants WHERE type_id = ?1");
    count.bind_int(1, target);
    count.step();
    return count.column_int(0);
}

// Moves one item, creating the base product and type when they are missing. It refiles all of the
// item's stock rows, whatever product they were under.
void move_item(store::Database& db, std::int64_t item_id, const CategoryRow& to,
               const SubcategoryRow& to_sub, std::int64_t now) {
    const std::int64_t to_base = *base_product(db, to, true, now);
    const std::int64_t target = ensure_type(db, to_base, to_sub);
    db.prepare("UPDATE product_variants SET type_id = ?1 WHERE id = ?2")
        .bind_int(1, target)
        .bind_int(2, item_id)
        .run();
    db.prepare("UPDATE stock_items SET product_id = ?1 WHERE variant_id = ?2")
        .bind_int(1, to_base)
        .bind_int(2, item_id)
        .run();
}

// Counts only the rows changed in products and partner_products; the other three tables are
// rewritten but add nothing to the result.
std::int64_t rewrite_codes(store::Database& db, const std::string& from_platform,
                           const std::string& from_sub, const std::string& to_platform,
                           const std::string& to_sub) {
    std::int64_t moved = 0;
    for (const std::string_view sql : {
             "UPDATE products SET category = ?3, subcategory = ?4"
             " WHERE category = ?1 AND subcategory = ?2",
             "UPDATE partner_products SET category = ?3, subcategory = ?4"
             " WHERE category = ?1 AND subcategory = ?2",
         }) {
        run_rewrite(db, sql, from_platform, from_sub, to_platform, to_sub);
        moved += db.changes();
    }
    for (const std::string_view sql : {
             "UPDATE logical_variants SET category = ?3, subcategory = ?4"
             " WHERE category = ?1 AND subcategory = ?2",
             // A rule the target already had gives way to the one that moves in.
             "UPDATE OR REPLACE min_order_rules SET category = ?3, subcategory = ?4"
             " WHERE category = ?1 AND subcategory = ?2",
             "UPDATE product_bindings SET category = ?3, subcategory = ?4"
             " WHERE category = ?1 AND subcategory = ?2",
         }) {
        run_rewrite(db, sql, from_platform, from_sub, to_platform, to_sub);
    }
    return moved;
}

std::int64_t relocate_subcategory(store::Database& db, const SubcategoryRow& sub,
                                  const CategoryRow& to, const std::string& new_code,
                                  bool keep_order, std::int64_t now) {
    // Keeping both the category and the code skips the check, since the row's own code would
    // match.
    if (sub.category_id != to.id || sub.code != new_code) {
        if (subcategory_code_taken(db, to.id, new_code)) {
            refuse_catalogue(Kind::Conflict,
                             "分类 " + to.code + " 下已有子分类代码 " + new_code + "，无法移入");
        }
    }
    // Without keep_order, the subcategory is placed after the target category's last one.
    store::Statement update = db.prepare(
        "UPDATE subcategories SET category_id = ?1, code = ?2,"
        " sort_order = CASE WHEN ?3 THEN sort_order ELSE"
        "  (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM subcategories WHERE category_id = ?1)"
        " END WHERE id = ?4");
    update.bind_int(1, to.id).bind_text(2, new_code).bind_int(3, keep_order ? 1 : 0);
    update.bind_int(4, sub.id).run();
    // move_items finds product_types by code, so updating the subcategories row first does not
    // hide the items. The source codes come from the unchanged sub.
    SubcategoryRow moved = sub;
    moved.category_id = to.id;
    moved.category = to.code;
    moved.code = new_code;
    move_items(db, sub.category, sub.code, to, moved, now);
    // Returns the number of product rows recoded, not the number of items moved.
    return rewrite_codes(db, sub.category, sub.code, to.code, new_code);
}

// Rewrites the platform code in each of the six columns listed, including products'
// supplier_category; the categories row itself is not touched here.
void rename_platform(store::Database& db, const std::string& from, const std::string& to) {
    for (const std::string_view sql : {
             "UPDATE products SET category = ?2 WHERE category = ?1",
             "UPDATE products SET supplier_category = ?2 WHERE supplier_category = ?1",
             "UPDATE partner_products SET category = ?2 WHERE category = ?1",
             "UPDATE logical_variants SET category = ?2 WHERE category = ?1",
             "UPDATE min_order_rules SET category = ?2 WHERE category = ?1",
             "UPDATE product_bindings SET category = ?2 WHERE category = ?1",
         }) {
        db.prepare(sql).bind_text(1, from).bind_text(2, to).run();
    }
}

std::vector<SubcategoryRow> subcategories_of(store::Database& db, std::int64_t category_id) {
    store::Statement query =
        db.prepare("SELECT id FROM subcategories WHERE category_id = ?1 ORDER BY sort_order, id");
    query.bind_int(1, category_id);
    // Collects the ids first, then reads each full row with require_subcategory, keeping
    // sort_order-then-id order.
    std::vector<std::int64_t> ids;
    while (query.step()) {
        ids.push_back(query.column_int(0));
    }
    std::vector<SubcategoryRow> subs;
    subs.reserve(ids.size());
    for (const std::int64_t id : ids) {
        subs.push_back(require_subcategory(db, id));
    }
    return subs;
}

std::int64_t add_subcategory(store::Database& db, const CategoryRow& platform,
                             const std::string& code, const std::string& label_zh,
                             const std::string& label_en) {
    // A duplicate code within the platform is refused with Conflict; the new row goes after the
    // platform's last subcategory.
    if (subcategory_code_taken(db, platform.id, code)) {
        refuse_catalogue(Kind::Conflict, "分类 " + platform.code + " 下已有子分类代码 " + code);
    }
    db.prepare(
          "INSERT INTO subcategories (category_id, code, label_zh, label_en, sort_order)"
          " VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind_int(1, platform.id)
        .bind_text(2, code)
        .bind_text(3, label_zh)
        .bind_text(4, label_en)
        .bind_int(5, next_subcategory_order(db, platform.id))
        .run();
    return db.last_insert_rowid();
}

}  // namespace lumora::shop
