/*
 * Carries out structural changes to the catalogue: promoting a subcategory to a new platform,
 * optionally split into groups; moving a subcategory to another platform; and moving one supplier
 * item or a whole logical variant to another subcategory. Each public function opens a
 * store::Transaction, loads and checks its rows through the require_ and checked_ helpers, and
 * commits only at the end, so a refusal part-way leaves the store as it was. Item moves go through
 * move_one or move_members, which call move_item per product variant and then point the logical
 * variant and its bindings at the new codes. The category and subcategory rows passed down supply
 * the codes that get written.
 */
#include "shop/catalogue_structure.hpp"

#include <set>
#include <tuple>
#include <utility>

#include "shop/catalogue_admin.hpp"
#include "shop/catalogue_codes.hpp"

namespace lumora::shop {
namespace {

using Kind = CatalogueRefused::Kind;

// Every member of the logical variant moves, so a variant is never split
// across subcategories; bindings that name the variant follow it.
void move_members(store::Database& db, std::int64_t lv_id, const CategoryRow& platform,
                  const SubcategoryRow& target, std::int64_t now) {
    // All ids are read, ordered by member_rank then id, before any move, so this statement has
    // finished stepping before move_item starts writing to the same table.
    store::Statement members = db.prepare(
        "SELECT id FROM product_variants WHERE logical_variant_id = ?1 ORDER BY member_rank, id");
    members.bind_int(1, lv_id);
    std::vector<std::int64_t> ids;
    while (members.step()) {
        ids.push_back(members.column_int(0));
    }
    for (const std::int64_t id : ids) {
        move_item(db, id, platform, target, now);
    }
    // Once the members have moved, the logical variant row and every binding that names it take
    // the new category and subcategory codes, so they stay in step with the items.
    for (const std::string_view sql : {
             "UPDATE logical_variants SET category = ?2, subcategory = ?3 WHERE id = ?1",
             "UPDATE product_bindings SET category = ?2, subcategory = ?3"
             " WHERE logical_variant_id = ?1",
         }) {
        db.prepare(sql)
            .bind_int(1, lv_id)
            .bind_text(2, platform.code)
            .bind_text(3, target.code)
            .run();
    }
}

// The item's logical variant and its member count; NOT_FOUND for an
// unknown item.
std::pair<std::optional<std::int64_t>, std::int64_t> variant_of_item(store::Database& db,
                                                                     std::int64_t item_id) {
    // Gives one row per item: its variant id (NULL when it has none) and a correlated count of
    // every item that shares that variant, the item itself included. For example, an item in a
    // variant of three gives (lv, 3).
    store::Statement query = db.prepare(
        "SELECT v.logical_variant_id, (SELECT COUNT(*) FROM product_variants m"
        "  WHERE m.logical_variant_id = v.logical_variant_id)"
        " FROM product_variants v WHERE v.id = ?1");
    query.bind_int(1, item_id);
    // No row means the item id is unknown, and the refusal leaves the caller's transaction
    // uncommitted.
    if (!query.step()) {
        refuse_catalogue(Kind::NotFound, "供应商商品不存在：" + std::to_string(item_id));
    }
    // An item with no logical variant reports a count of 1, so callers treat it like the sole
    // member of a variant.
    if (query.column_is_null(0)) {
        return {std::nullopt, 1};
    }
    return {query.column_int(0), query.column_int(1)};
}

// Picks one of three cases from variant_of_item. A shared variant splits the item off into a copy.
// A variant that holds only this item moves whole through move_members. With no variant, only the
// item moves.
void move_one(store::Database& db, std::int64_t item_id, const CategoryRow& platform,
              const SubcategoryRow& target, std::int64_t now) {
    const auto [lv, members] = variant_of_item(db, item_id);
    if (lv && members > 1) {
        // The item leaves a variant it shares: it takes a copy of the
        // variant's display and pricing settings, and the rest stays whole.
        db.prepare(
              "INSERT INTO logical_variants (category, subcategory, label_zh, label_en, desc_zh,"
              " desc_en, sort_order, enabled, sourcing_mode, pricing_mode, manual_cost_cents)"
              " SELECT ?2, ?3, label_zh, label_en, desc_zh, desc_en, sort_order, enabled,"
              "  sourcing_mode, pricing_mode, manual_cost_cents FROM logical_variants WHERE id = "
              "?1")
            .bind_int(1, *lv)
            .bind_text(2, platform.code)
            .bind_text(3, target.code)
            .run();
        // last_insert_rowid must still be the logical_variants row just inserted, so no other
        // insert may run between these two statements. Rank 0 makes the item the first member of
        // its new variant.
        db.prepare(
              "UPDATE product_variants SET logical_variant_id = ?1, member_rank = 0"
              " WHERE id = ?2")
            .bind_int(1, db.last_insert_rowid())
            .bind_int(2, item_id)
            .run();
        move_item(db, item_id, platform, target, now);
    } else if (lv) {
        move_members(db, *lv, platform, target, now);
    } else {
        move_item(db, item_id, platform, target, now);
    }
}

// Each group becomes a subcategory of the new platform holding the listed
// items (with the rest of their logical variants) and a copy of the
// original's supplier links. The original goes once it holds no items;
// its products, rules and bindings then go to the first group.
void split_into_groups(store::Database& db, const CategoryRow& platform,
                       const SubcategoryRow& original, const std::vector<PromoteGroup>& groups,
                       std::int64_t now) {
    // Holds the first group's target subcategory. That group inherits the original's references
    // when the original is removed.
    std::optional<SubcategoryRow> first;
    bool original_kept = false;
    for (const PromoteGroup& group : groups) {
        // Each group's code is checked, and a group with no items is refused as BadRequest.
        const std::string code = checked_subcategory_code(group.code);
        if (group.item_ids.empty()) {
            refuse_catalogue(Kind::BadRequest, "分组 " + code + " 没有任何商品");
        }
        SubcategoryRow target = original;
        // A group that reuses the original's code targets the original itself. That marks the
        // original as kept, which later stops it from being removed.
        if (code == original.code) {
            original_kept = true;
        } else {
            const std::int64_t id =
                add_subcategory(db, platform, code, group.label_zh, group.label_en);
            // The new subcategory gets a copy of each supplier link row of the original (supplier,
            // external category, enabled flag). The original keeps its own rows.
            db.prepare(
                  "INSERT INTO supplier_links (subcategory_id, supplier_id, external_cat_id, "
                  "enabled)"
                  " SELECT ?1, supplier_id, external_cat_id, enabled FROM supplier_links"
                  " WHERE subcategory_id = ?2")
                .bind_int(1, id)
                .bind_int(2, original.id)
                .run();
            // The row is re-read so that target carries the stored id and code of the new
            // subcategory.
            target = require_subcategory(db, id);
        }
        for (const std::int64_t item : group.item_ids) {
            // Each listed item must belong to a social product that is already in the new
            // platform. promote_subcategory relocates the original there before this runs, so the
            // original's items pass and items from anywhere else are refused as NotFound.
            store::Statement owner = db.prepare(
                "SELECT 1 FROM product_variants v JOIN product_types t ON t.id = v.type_id"
                " JOIN products p ON p.id = t.product_id"
                " WHERE v.id = ?1 AND p.kind = 'social' AND p.category = ?2");
            owner.bind_int(1, item).bind_text(2, platform.code);
            if (!owner.step()) {
                refuse_catalogue(Kind::NotFound,
                                 "商品 " + std::to_string(item) + " 不属于要升级的子分类");
            }
            // A group takes the item's whole logical variant along.
            const std::optional<std::int64_t> lv = variant_of_item(db, item).first;
            lv ? move_members(db, *lv, platform, target, now)
               : move_item(db, item, platform, target, now);
        }
        if (!first) {
            first = target;
        }
    }
    // Counts the items whose product type still sits in the original subcategory under the new
    // platform.
    store::Statement left = db.prepare(
        "SELECT COUNT(*) FROM product_variants v JOIN product_types t ON t.id = v.type_id"
        " JOIN products p ON p.id = t.product_id"
        " WHERE p.kind = 'social' AND p.category = ?1 AND t.subcategory = ?2");
    left.bind_text(1, platform.code).bind_text(2, original.code);
    left.step();
    // The original stays when a group kept its code, when first is unset, or when any item remains
    // in it. For example, groups B and C that take every item leave a count of 0, so the
    // original's codes are rewritten to B's and the original is dropped.
    if (original_kept || !first || left.column_int(0) > 0) {
        return;
    }
    // rewrite_codes runs before the deletes and carries the remaining references to the original's
    // code over to the first group. Then the emptied product types and the subcategory row are
    // deleted.
    rewrite_codes(db, platform.code, original.code, platform.code, first->code);
    db.prepare(
          "DELETE FROM product_types WHERE subcategory = ?2 AND product_id IN"
          " (SELECT id FROM products WHERE kind = 'social' AND category = ?1)")
        .bind_text(1, platform.code)
        .bind_text(2, original.code)
        .run();
    db.prepare("DELETE FROM subcategories WHERE id = ?1").bind_int(1, original.id).run();
}

}  // namespace

// The code is checked before the transaction opens. The conflict check and the insert run inside
// it, so a code that is taken refuses with nothing written.
Promoted promote_subcategory(store::Database& db, const PromoteRequest& request, std::int64_t now) {
    const std::string code = checked_category_code(request.code);
    store::Transaction tx(db);
    const SubcategoryRow sub = require_subcategory(db, request.subcategory_id);
    if (category_by_code(db, code)) {
        refuse_catalogue(Kind::Conflict, "分类代码 " + code + " 已被占用");
    }
    // The icon column also gets the code (?1 is used twice). sort_order is one past the current
    // maximum, which is 1 on an empty table. Empty request labels fall back to the subcategory's
    // labels.
    db.prepare(
          "INSERT INTO categories (code, label_zh, label_en, icon, sort_order)"
          " VALUES (?1, ?2, ?3, ?1, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM categories))")
        .bind_text(1, code)
        .bind_text(2, request.label_zh.empty() ? sub.label_zh : request.label_zh)
        .bind_text(3, request.label_en.empty() ? sub.label_en : request.label_en)
        .run();
    // The whole subcategory moves under the new platform and keeps its code. The moved product
    // count from this step is what the caller gets back.
    const CategoryRow platform = require_category(db, db.last_insert_rowid());
    Promoted out{platform.id, relocate_subcategory(db, sub, platform, sub.code, false, now)};
    if (!request.groups.empty()) {
        // The subcategory is read again because relocation changed its row, and the split works
        // from the relocated row.
        split_into_groups(db, platform, require_subcategory(db, sub.id), request.groups, now);
    }
    tx.commit();
    return out;
}

MovedSubcategory move_subcategory_to_category(store::Database& db, std::int64_t subcategory_id,
                                              std::int64_t target_category_id, std::int64_t now) {
    store::Transaction tx(db);
    const SubcategoryRow sub = require_subcategory(db, subcategory_id);
    const CategoryRow target = require_category(db, target_category_id);
    // Moving a subcategory to the platform it already belongs to is refused as BadRequest.
    if (sub.category_id == target.id) {
        refuse_catalogue(Kind::BadRequest, "子分类已经在这个分类下");
    }
    MovedSubcategory out{0, false, sub.code};
    // When the code clashes in the target, the subcategory is renamed: free_subcategory_code
    // starts from the old platform's value joined to the code, so a category of "game" and a code
    // of "steam" give the base "game-steam". Otherwise new_code keeps the old code and renamed
    // stays false.
    if (subcategory_code_taken(db, target.id, sub.code)) {
        out.renamed = true;
        out.new_code = free_subcategory_code(db, target.id, sub.category + "-" + sub.code);
    }
    out.moved_products = relocate_subcategory(db, sub, target, out.new_code, false, now);
    tx.commit();
    return out;
}

void move_variant_to_subcategory(store::Database& db, std::int64_t item_id,
                                 std::int64_t target_subcategory_id, std::int64_t now) {
    store::Transaction tx(db);
    const SubcategoryRow target = require_subcategory(db, target_subcategory_id);
    // The platform is loaded from the target subcategory's category_id, so move_one writes a
    // matching pair of category and subcategory codes.
    move_one(db, item_id, require_category(db, target.category_id), target, now);
    tx.commit();
}

void move_logical_variant_to_subcategory(store::Database& db, std::int64_t lv_id,
                                         std::int64_t target_subcategory_id, std::int64_t now) {
    store::Transaction tx(db);
    // The logical variant's existence is checked first, because move_members on an unknown id
    // would find no members and quietly change nothing.
    store::Statement exists = db.prepare("SELECT 1 FROM logical_variants WHERE id = ?1");
    exists.bind_int(1, lv_id);
    if (!exists.step()) {
        refuse_catalogue(Kind::NotFound, "逻辑款式不存在：" + std::to_string(lv_id));
    }
    const SubcategoryRow target = require_subcategory(db, target_subcategory_id);
    move_members(db, lv_id, require_category(db, target.category_id), target, now);
    tx.commit();
}

}  // namespace lumora::shop
