/*
 * Applies staff edits to logical variants, which group product_variants rows (members) under one
 * listing. Each public function opens a store::Transaction and checks that the named variant,
 * member or supplier exists, throwing rpc::Error otherwise. It commits after its statements, and
 * an exception skips the commit. split_off, join_variant and drop_if_empty do the membership moves
 * and expect the caller's transaction. resolve_pending chains them: members move or split off
 * first, then drop_if_empty removes the emptied variant.
 */
#include "shop/logical_variant_edits.hpp"

#include <vector>

#include "rpc/error.hpp"

namespace lumora::shop {
namespace {

constexpr std::string_view kNoVariant = "没有这个逻辑变体";
constexpr std::string_view kNoMember = "没有这个供应商商品";

// A supplier code filter: the variants having a member of that supplier.
constexpr std::string_view kSupplierScope =
    " AND (?4 IS NULL OR EXISTS (SELECT 1 FROM product_variants v JOIN suppliers s"
    "  ON s.id = v.supplier_id WHERE v.logical_variant_id = logical_variants.id"
    "  AND s.code = ?4))";

void bind_optional(store::Statement& statement, int index, const std::optional<std::string>& v) {
    // An absent value binds SQL NULL, which the supplier filter reads as no filter and the
    // sourcing update stores as it is.
    v ? statement.bind_text(index, *v) : statement.bind_null(index);
}

void require_supplier(store::Database& db, const std::optional<std::string>& code) {
    if (!code) {
        return;
    }
    store::Statement known = db.prepare("SELECT 1 FROM suppliers WHERE code = ?1");
    // An unknown code fails with NOT_FOUND instead of matching no variants.
    if (!known.bind_text(1, *code).step()) {
        throw rpc::Error("NOT_FOUND", "没有这个供应商");
    }
}

// The item's logical variant; throws when the item or its variant is unknown.
std::int64_t variant_of_item(store::Database& db, std::int64_t item_id) {
    // The join makes a member whose logical variant row is missing count as unknown too.
    store::Statement item = db.prepare(
        "SELECT v.logical_variant_id FROM product_variants v"
        " JOIN logical_variants lv ON lv.id = v.logical_variant_id WHERE v.id = ?1");
    if (!item.bind_int(1, item_id).step()) {
        throw rpc::Error("NOT_FOUND", std::string(kNoMember));
    }
    return item.column_int(0);
}

std::vector<std::int64_t> members_of(store::Database& db, std::int64_t lv_id) {
    store::Statement members = db.prepare(
        "SELECT id FROM product_variants WHERE logical_variant_id = ?1 ORDER BY member_rank, id");
    members.bind_int(1, lv_id);
    std::vector<std::int64_t> ids;
    while (members.step()) {
        ids.push_back(members.column_int(0));
    }
    return ids;
}

void set_text(store::Database& db, std::int64_t lv_id, std::string_view column,
              const std::optional<std::string>& value) {
    if (!value) {
        return;
    }
    // The column name is one of this file's own constants, never input.
    store::Statement update = db.prepare("UPDATE logical_variants SET " + std::string(column) +
                                         " = NULLIF(TRIM(?2), '') WHERE id = ?1");
    // NULLIF(TRIM(...)) stores NULL for blank text and trimmed text otherwise: '  ' clears the
    // column, and ' Gold ' stores 'Gold'.
    update.bind_int(1, lv_id).bind_text(2, *value).run();
}

}  // namespace

std::int64_t bulk_set_sourcing(store::Database& db, const std::string& category,
                               const std::string& subcategory,
                               const std::optional<std::string>& sourcing_mode,
                               const std::optional<std::string>& supplier_code) {
    store::Transaction tx(db);
    require_supplier(db, supplier_code);
    store::Statement update = db.prepare(
        "UPDATE logical_variants SET sourcing_mode = ?3 WHERE category = ?1 AND subcategory = ?2" +
        std::string(kSupplierScope));
    update.bind_text(1, category).bind_text(2, subcategory);
    bind_optional(update, 3, sourcing_mode);
    bind_optional(update, 4, supplier_code);
    update.run();
    // changes() is read before commit and counts the rows the update matched, for example 3 when
    // three variants of the subcategory have a member from the given supplier.
    const std::int64_t changed = db.changes();
    tx.commit();
    return changed;
}

std::int64_t bulk_set_enabled(store::Database& db, const std::string& category,
                              const std::string& subcategory, bool enabled,
                              const std::optional<std::string>& supplier_code) {
    store::Transaction tx(db);
    require_supplier(db, supplier_code);
    store::Statement update = db.prepare(
        "UPDATE logical_variants SET enabled = ?3 WHERE category = ?1 AND subcategory = ?2" +
        std::string(kSupplierScope));
    update.bind_text(1, category).bind_text(2, subcategory).bind_int(3, enabled ? 1 : 0);
    bind_optional(update, 4, supplier_code);
    update.run();
    const std::int64_t changed = db.changes();
    tx.commit();
    return changed;
}

void set_display(store::Database& db, std::int64_t lv_id, const DisplayChange& change) {
    store::Transaction tx(db);
    store::Statement known = db.prepare("SELECT 1 FROM logical_variants WHERE id = ?1");
    if (!known.bind_int(1, lv_id).step()) {
        throw rpc::Error("NOT_FOUND", std::string(kNoVariant));
    }
    known.reset();
    // enabled, sort_order and pricing_mode use COALESCE, so NULL keeps them and they cannot be
    // cleared. sourcing_mode and the manual cost use a given-flag instead, so a given null stores
    // NULL while an absent field keeps its value.
    store::Statement update = db.prepare(
        "UPDATE logical_variants SET enabled = COALESCE(?2, enabled),"
        " sort_order = COALESCE(?3, sort_order), pricing_mode = COALESCE(?4, pricing_mode),"
        " sourcing_mode = CASE WHEN ?5 THEN ?6 ELSE sourcing_mode END,"
        " manual_cost_cents = CASE WHEN ?7 THEN ?8 ELSE manual_cost_cents END"
        " WHERE id = ?1");
    update.bind_int(1, lv_id);
    change.enabled ? update.bind_int(2, *change.enabled ? 1 : 0) : update.bind_null(2);
    change.sort_order ? update.bind_int(3, *change.sort_order) : update.bind_null(3);
    bind_optional(update, 4, change.pricing_mode);
    update.bind_int(5, change.sourcing_mode ? 1 : 0);
    // value_or(nullopt) flattens the outer optional: absent and given-null both bind NULL, and the
    // flag bound at ?5 tells them apart.
    bind_optional(update, 6, change.sourcing_mode.value_or(std::nullopt));
    update.bind_int(7, change.manual_cost_cents ? 1 : 0);
    const std::optional<std::int64_t> cost = change.manual_cost_cents.value_or(std::nullopt);
    cost ? update.bind_int(8, *cost) : update.bind_null(8);
    update.run();
    set_text(db, lv_id, "label_zh", change.label_zh);
    set_text(db, lv_id, "label_en", change.label_en);
    set_text(db, lv_id, "desc_zh", change.desc_zh);
    set_text(db, lv_id, "desc_en", change.desc_en);
    tx.commit();
}

void set_member_primary(store::Database& db, std::int64_t external_id) {
    store::Transaction tx(db);
    const std::int64_t lv_id = variant_of_item(db, external_id);
    // The chosen member gets rank 0 and the rest get 1, 2, ... in their current order: members A0,
    // B1, C2 with C chosen become C0, A1, B2.
    std::int64_t rank = 1;
    store::Statement update =
        db.prepare("UPDATE product_variants SET member_rank = ?2 WHERE id = ?1");
    for (const std::int64_t id : members_of(db, lv_id)) {
        update.bind_int(1, id).bind_int(2, id == external_id ? 0 : rank++).run();
        // Reset so the same prepared statement can be bound again for the next member.
        update.reset();
    }
    tx.commit();
}

void set_member_locked(store::Database& db, std::int64_t external_id, bool locked) {
    store::Transaction tx(db);
    // Called only for its NOT_FOUND check; the id it returns is not needed.
    variant_of_item(db, external_id);
    db.prepare("UPDATE product_variants SET locked = ?2 WHERE id = ?1")
        .bind_int(1, external_id)
        .bind_int(2, locked ? 1 : 0)
        .run();
    tx.commit();
}

std::int64_t remove_member(store::Database& db, std::int64_t external_id) {
    store::Transaction tx(db);
    const std::int64_t lv_id = variant_of_item(db, external_id);
    // A sole member is answered with its current variant id, and nothing is changed.
    if (members_of(db, lv_id).size() <= 1) {
        return lv_id;
    }
    const std::int64_t own = split_off(db, external_id, lv_id);
    tx.commit();
    return own;
}

void resolve_pending(store::Database& db, std::int64_t lv_id, bool confirm,
                     std::optional<std::int64_t> target_lv_id) {
    store::Transaction tx(db);
    store::Statement pending = db.prepare(
        "SELECT category, subcategory FROM logical_variants"
        " WHERE id = ?1 AND status = 'pending_review'");
    if (!pending.bind_int(1, lv_id).step()) {
        throw rpc::Error("NOT_FOUND", "没有这个待审核的分组");
    }
    const std::string category = pending.column_text(0);
    const std::string subcategory = pending.column_text(1);
    pending.reset();
    // Confirm without a target only activates the variant and clears target_lv_id and confidence;
    // its members stay.
    if (confirm && !target_lv_id) {
        db.prepare(
              "UPDATE logical_variants SET status = 'active', target_lv_id = NULL,"
              " confidence = NULL WHERE id = ?1")
            .bind_int(1, lv_id)
            .run();
    } else if (confirm) {
        // The target must be another active variant of the same category and subcategory, else
        // NOT_FOUND is thrown before any member moves.
        store::Statement target = db.prepare(
            "SELECT 1 FROM logical_variants WHERE id = ?1 AND id <> ?2 AND category = ?3"
            " AND subcategory = ?4 AND status = 'active'");
        target.bind_int(1, *target_lv_id).bind_int(2, lv_id).bind_text(3, category);
        if (!target.bind_text(4, subcategory).step()) {
            throw rpc::Error("NOT_FOUND", "要并入的逻辑变体不存在或不在同一子分类");
        }
        target.reset();
        // members_of returns a list built before the loop, so moving members does not disturb the
        // iteration.
        for (const std::int64_t id : members_of(db, lv_id)) {
            join_variant(db, id, *target_lv_id);
        }
        // Once emptied, the pending variant is deleted and its bindings pass to the target.
        drop_if_empty(db, lv_id, target_lv_id);
    } else {
        for (const std::int64_t id : members_of(db, lv_id)) {
            split_off(db, id, lv_id);
        }
        // On reject each member got its own variant, so the pending one is deleted along with its
        // bindings.
        drop_if_empty(db, lv_id, std::nullopt);
    }
    tx.commit();
}

std::int64_t split_off(store::Database& db, std::int64_t item_id, std::int64_t like) {
    // Copies category, subcategory, sort_order and enabled from `like`; every other column of the
    // new row takes its table default.
    db.prepare(
          "INSERT INTO logical_variants (category, subcategory, sort_order, enabled)"
          " SELECT category, subcategory, sort_order, enabled FROM logical_variants"
          " WHERE id = ?1")
        .bind_int(1, like)
        .run();
    // The new row's id, read right after the insert on the same connection.
    const std::int64_t own = db.last_insert_rowid();
    db.prepare("UPDATE product_variants SET logical_variant_id = ?2, member_rank = 0 WHERE id = ?1")
        .bind_int(1, item_id)
        .bind_int(2, own)
        .run();
    return own;
}

void join_variant(store::Database& db, std::int64_t item_id, std::int64_t lv_id) {
    // The new rank is one past the target's highest, or 0 for an empty target: ranks 0, 1, 4 give
    // 5.
    db.prepare(
          "UPDATE product_variants SET logical_variant_id = ?2, member_rank ="
          " (SELECT COALESCE(MAX(member_rank) + 1, 0) FROM product_variants"
          "  WHERE logical_variant_id = ?2)"
          " WHERE id = ?1")
        .bind_int(1, item_id)
        .bind_int(2, lv_id)
        .run();
}

bool drop_if_empty(store::Database& db, std::int64_t lv_id, std::optional<std::int64_t> heir) {
    store::Statement left =
        db.prepare("SELECT 1 FROM product_variants WHERE logical_variant_id = ?1 LIMIT 1");
    // Any remaining member keeps the variant, and nothing else is touched.
    if (left.bind_int(1, lv_id).step()) {
        return false;
    }
    left.reset();
    // Bindings are moved to the heir or deleted before the variant row goes, so none is left
    // naming a deleted id.
    store::Statement bindings = db.prepare(
        heir ? "UPDATE product_bindings SET logical_variant_id = ?2 WHERE logical_variant_id = ?1"
             : "DELETE FROM product_bindings WHERE logical_variant_id = ?1");
    bindings.bind_int(1, lv_id);
    if (heir) {
        bindings.bind_int(2, *heir);
    }
    bindings.run();
    db.prepare("DELETE FROM logical_variants WHERE id = ?1").bind_int(1, lv_id).run();
    return true;
}

}  // namespace lumora::shop
