/*
 * Reads and changes the catalogue's platforms (the categories table) and their subcategories for
 * the staff console. admin_categories builds the nested tree with one subcategory query per
 * platform and one supplier-link query per subcategory. Each change opens a store::Transaction,
 * checks its input, loads the target row through require_category or require_subcategory, writes,
 * and commits only after every step has passed. Bad input is reported by refuse_catalogue as a
 * CatalogueRefused. Code renames are handed to rename_platform or relocate_subcategory inside the
 * same transaction, so they commit together with the row itself.
 */
#include "shop/catalogue_admin.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "rpc/input_reader.hpp"
#include "shop/catalogue_rows.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

using Kind = CatalogueRefused::Kind;

// Returns one subcategory's supplier mappings in id order. A null external_cat_id stays null on
// the wire, and the stored enabled integer becomes a boolean.
wire::Value links_of(store::Database& db, std::int64_t subcategory_id) {
    store::Statement query = db.prepare(
        "SELECT id, supplier_id, external_cat_id, enabled FROM supplier_links"
        " WHERE subcategory_id = ?1 ORDER BY id");
    query.bind_int(1, subcategory_id);
    std::vector<wire::Value> links;
    while (query.step()) {
        links.push_back(wire::Value::object({
            {"id", wire::Value(query.column_int(0))},
            {"supplier_id", wire::Value(query.column_int(1))},
            {"external_cat_id", rows::text_or_null(query, 2)},
            {"enabled", wire::Value(query.column_int(3) != 0)},
        }));
    }
    return wire::Value::array(std::move(links));
}

// Returns one platform's subcategories in console order, sort_order first and id to break ties,
// each with its supplier links. A platform with n subcategories therefore costs n+1 queries.
wire::Value admin_subcategories_of(store::Database& db, std::int64_t category_id) {
    store::Statement query = db.prepare(
        "SELECT id, category_id, code, label_zh, label_en, label_ja, label_ko, icon, sort_order,"
        "  enabled, auto_restock, restock_threshold, restock_qty, sourcing_mode, content_override"
        " FROM subcategories WHERE category_id = ?1 ORDER BY sort_order, id");
    query.bind_int(1, category_id);
    std::vector<wire::Value> subs;
    while (query.step()) {
        const std::int64_t id = query.column_int(0);
        // A null icon and an empty icon both come out as JSON null. The platform icon in
        // admin_categories is instead passed through as text.
        const std::string icon = query.column_is_null(7) ? "" : query.column_text(7);
        subs.push_back(wire::Value::object({
            {"id", wire::Value(id)},
            {"category_id", wire::Value(query.column_int(1))},
            {"code", wire::Value(query.column_text(2))},
            {"label_zh", wire::Value(query.column_text(3))},
            {"label_en", wire::Value(query.column_text(4))},
            {"label_ja", rows::text_or_null(query, 5)},
            {"label_ko", rows::text_or_null(query, 6)},
            {"icon", icon.empty() ? wire::Value(nullptr) : wire::Value(icon)},
            {"sort_order", wire::Value(query.column_int(8))},
            {"enabled", wire::Value(query.column_int(9) != 0)},
            {"auto_restock", wire::Value(query.column_int(10) != 0)},
            {"restock_threshold", wire::Value(query.column_int(11))},
            {"restock_qty", wire::Value(query.column_int(12))},
            {"sourcing_mode", wire::Value(query.column_text(13))},
            {"content_override", wire::Value(query.column_text(14))},
            {"supplier_links", links_of(db, id)},
        }));
    }
    return wire::Value::array(std::move(subs));
}

// The ids must be exactly the set that exists, each once.
void check_full_order(const std::vector<std::int64_t>& ids,
                      const std::set<std::int64_t>& existing) {
    // Collapsing the list into a set catches duplicates: [3,3,5] gives a set of size 2 against 3
    // entries. Comparing the sets then catches missing or foreign ids, so [3,5] fails against
    // existing {3,5,7}.
    const std::set<std::int64_t> given(ids.begin(), ids.end());
    if (given.size() != ids.size() || given != existing) {
        refuse_catalogue(Kind::BadRequest, "排序列表必须恰好列出全部条目各一次");
    }
}

// Takes the statement by value, so callers can pass a freshly prepared query or move one in.
// Collects the first column of every row.
std::set<std::int64_t> ids_of(store::Statement query) {
    std::set<std::int64_t> ids;
    while (query.step()) {
        ids.insert(query.column_int(0));
    }
    return ids;
}

void bind_optional(store::Statement& statement, int index, const std::optional<std::string>& text) {
    // An empty optional binds SQL NULL, which the CASE expressions read as "keep the stored
    // value". An engaged empty string binds as text, and NULLIF then turns it into a cleared
    // column.
    text ? statement.bind_text(index, *text) : statement.bind_null(index);
}

}  // namespace

// Trims the code, then bounds its length in code points rather than bytes before checking the
// characters. Only ASCII lower case, digits, '-' and '_' pass, so " telegram " comes back as
// "telegram" while "Telegram" is refused for its capital.
std::string checked_category_code(std::string_view code) {
    std::string trimmed(util::trimmed(code));
    if (trimmed.empty() || rpc::count_code_points(trimmed) > kMaxCatalogueCodeChars) {
        refuse_catalogue(Kind::BadRequest, "分类代码不能为空，且不超过 64 个字符");
    }
    const bool plain = std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (!plain) {
        refuse_catalogue(Kind::BadRequest,
                         "分类代码只能使用小写英文字母、数字、“-”和“_”（例如 telegram）");
    }
    return trimmed;
}

// Looser than a platform code: only C0 controls, DEL and ':' are refused. Upper case, inner spaces
// and non-ASCII letters pass, and every byte of a multi-byte UTF-8 character is 0x80 or above, so
// none of them trips the test.
std::string checked_subcategory_code(std::string_view code) {
    std::string trimmed(util::trimmed(code));
    if (trimmed.empty() || rpc::count_code_points(trimmed) > kMaxCatalogueCodeChars) {
        refuse_catalogue(Kind::BadRequest, "子分类代码不能为空，且不超过 64 个字符");
    }
    const bool clean = std::none_of(trimmed.begin(), trimmed.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ':';
    });
    if (!clean) {
        refuse_catalogue(Kind::BadRequest, "子分类代码不能包含控制字符或“:”");
    }
    return trimmed;
}

// Builds the whole console tree: platforms by sort_order then id, each with its subcategories and
// their links nested inside.
wire::Value admin_categories(store::Database& db) {
    store::Statement query = db.prepare(
        "SELECT id, code, label_zh, label_en, label_ja, label_ko, icon, sort_order, enabled,"
        "  content_override FROM categories ORDER BY sort_order, id");
    std::vector<wire::Value> list;
    while (query.step()) {
        const std::int64_t id = query.column_int(0);
        list.push_back(wire::Value::object({
            {"id", wire::Value(id)},
            {"code", wire::Value(query.column_text(1))},
            {"label_zh", wire::Value(query.column_text(2))},
            {"label_en", wire::Value(query.column_text(3))},
            {"label_ja", rows::text_or_null(query, 4)},
            {"label_ko", rows::text_or_null(query, 5)},
            {"icon", wire::Value(query.column_text(6))},
            {"sort_order", wire::Value(query.column_int(7))},
            {"enabled", wire::Value(query.column_int(8) != 0)},
            {"content_override", wire::Value(query.column_text(9))},
            {"subcategories", admin_subcategories_of(db, id)},
        }));
    }
    return wire::Value::array(std::move(list));
}

wire::Value supplier_list(store::Database& db) {
    store::Statement query = db.prepare("SELECT id, name, code FROM suppliers ORDER BY id");
    std::vector<wire::Value> list;
    while (query.step()) {
        list.push_back(wire::Value::object({{"id", wire::Value(query.column_int(0))},
                                            {"name", wire::Value(query.column_text(1))},
                                            {"code", wire::Value(query.column_text(2))}}));
    }
    return wire::Value::array(std::move(list));
}

// An upsert without labelJa/labelKo (the list's quick switches send only
// the Chinese and English names) keeps the stored Japanese and Korean names;
// only the editor's full save replaces them.
std::int64_t upsert_category(store::Database& db, const CategoryInput& input) {
    // The code is checked before the transaction opens, so a malformed code is refused without
    // touching the store.
    const std::string code = checked_category_code(input.code);
    store::Transaction tx(db);
    const std::optional<CategoryRow> holder = category_by_code(db, code);
    // An update may keep its own code. For a new platform input.id is empty, so value_or(0) makes
    // any holder of the code a conflict.
    if (holder && holder->id != input.id.value_or(0)) {
        refuse_catalogue(Kind::Conflict, "分类代码 " + code + " 已被占用");
    }
    std::int64_t id = 0;
    if (input.id) {
        // The old row is loaded before writing because its old code is needed for the rename
        // below.
        const CategoryRow before = require_category(db, *input.id);
        // For the Japanese and Korean names, a bound NULL keeps the column, '' clears it through
        // NULLIF, and any other text replaces it. Every other column is always overwritten, so an
        // omitted sortOrder resets the order to 0.
        store::Statement update = db.prepare(
            "UPDATE categories SET code = ?1, label_zh = ?2, label_en = ?3,"
            " label_ja = CASE WHEN ?4 IS NULL THEN label_ja ELSE NULLIF(?4, '') END, label_ko = "
            "CASE WHEN ?5 IS NULL THEN label_ko ELSE NULLIF(?5, '') END, icon = ?6,"
            " sort_order = ?7, enabled = ?8 WHERE id = ?9");
        update.bind_text(1, code).bind_text(2, input.label_zh).bind_text(3, input.label_en);
        bind_optional(update, 4, input.label_ja);
        bind_optional(update, 5, input.label_ko);
        update.bind_text(6, input.icon).bind_int(7, input.sort_order);
        update.bind_int(8, input.enabled ? 1 : 0).bind_int(9, before.id).run();
        // rename_platform gets the old and the new code inside this transaction, so the row update
        // and the rename commit or fail together.
        if (before.code != code) {
            rename_platform(db, before.code, code);
        }
        id = before.id;
    } else {
        // On insert, an absent name and an empty Japanese or Korean name both store NULL, because
        // NULLIF(NULL, '') is also NULL.
        store::Statement insert = db.prepare(
            "INSERT INTO categories (code, label_zh, label_en, label_ja, label_ko, icon,"
            " sort_order, enabled) VALUES (?1, ?2, ?3, NULLIF(?4, ''), NULLIF(?5, ''), ?6, ?7, "
            "?8)");
        insert.bind_text(1, code).bind_text(2, input.label_zh).bind_text(3, input.label_en);
        bind_optional(insert, 4, input.label_ja);
        bind_optional(insert, 5, input.label_ko);
        insert.bind_text(6, input.icon).bind_int(7, input.sort_order);
        insert.bind_int(8, input.enabled ? 1 : 0).run();
        id = db.last_insert_rowid();
    }
    tx.commit();
    return id;
}

// Removing a platform takes its subcategories and their supplier links (the
// schema cascades them). Its products, supplier items and credential lines
// stay: orders name them, and they keep the platform's code, so recreating
// the platform under that code brings them back; until then the storefront
// lists no platform for them.
void remove_category(store::Database& db, std::int64_t id) {
    store::Transaction tx(db);
    // Loads the row only to confirm it exists; a plain DELETE on a missing id would affect no rows
    // and report nothing.
    require_category(db, id);
    db.prepare("DELETE FROM categories WHERE id = ?1").bind_int(1, id).run();
    tx.commit();
}

void reorder_categories(store::Database& db, const std::vector<std::int64_t>& ids) {
    store::Transaction tx(db);
    // The existing ids are read inside the transaction, so the check and the renumbering see the
    // same set.
    check_full_order(ids, ids_of(db.prepare("SELECT id FROM categories")));
    store::Statement update = db.prepare("UPDATE categories SET sort_order = ?1 WHERE id = ?2");
    // List positions become 1-based sort orders: ids [7,3,5] give 7→1, 3→2 and 5→3.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        update.bind_int(1, static_cast<std::int64_t>(i) + 1).bind_int(2, ids[i]).run();
        // reset lets the one prepared statement be rebound for the next id.
        update.reset();
    }
    tx.commit();
}

void upsert_subcategory(store::Database& db, const SubcategoryInput& input, std::int64_t now) {
    const std::string code = checked_subcategory_code(input.code);
    // Any sourcing mode other than exactly "direct", including an absent one, is stored as "pool".
    const std::string mode = input.sourcing_mode.value_or("pool") == "direct" ? "direct" : "pool";
    store::Transaction tx(db);
    // The parent platform is loaded for its id and its code; the code scopes the product_types
    // label update below.
    const CategoryRow platform = require_category(db, input.category_id);
    std::int64_t id = 0;
    if (input.id) {
        const SubcategoryRow before = require_subcategory(db, *input.id);
        // An edit cannot change the platform; a subcategory whose stored platform differs from
        // categoryId is refused.
        if (before.category_id != platform.id) {
            refuse_catalogue(Kind::BadRequest, "要换到别的分类，请使用“移动子分类”");
        }
        if (before.code != code) {
            // A changed code goes to relocate_subcategory, with the same platform and the new
            // code, before the shared update runs.
            relocate_subcategory(db, before, platform, code, true, now);
        }
        id = before.id;
    } else {
        // A new row is created with only its code and the two required names. The shared update
        // below then sets every other field, so new and edited subcategories are written the same
        // way.
        id = add_subcategory(db, platform, code, input.label_zh, input.label_en);
    }
    // The restock fields use COALESCE, so a null binding keeps the stored value. Icon, sort order,
    // enabled and sourcing mode are always overwritten.
    store::Statement update = db.prepare(
        "UPDATE subcategories SET label_zh = ?1, label_en = ?2, label_ja = CASE WHEN ?3 IS NULL "
        "THEN label_ja ELSE NULLIF(?3, '') END,"
        " label_ko = CASE WHEN ?4 IS NULL THEN label_ko ELSE NULLIF(?4, '') END, icon = ?5, "
        "sort_order = ?6, enabled = ?7,"
        " auto_restock = COALESCE(?8, auto_restock),"
        " restock_threshold = COALESCE(?9, restock_threshold),"
        " restock_qty = COALESCE(?10, restock_qty), sourcing_mode = ?11 WHERE id = ?12");
    update.bind_text(1, input.label_zh).bind_text(2, input.label_en);
    bind_optional(update, 3, input.label_ja);
    bind_optional(update, 4, input.label_ko);
    // An icon that is absent, empty or only whitespace binds NULL and so clears the column; any
    // other icon is stored trimmed.
    const bool icon = input.icon && !util::trimmed(*input.icon).empty();
    icon ? update.bind_text(5, util::trimmed(*input.icon)) : update.bind_null(5);
    update.bind_int(6, input.sort_order).bind_int(7, input.enabled ? 1 : 0);
    input.auto_restock ? update.bind_int(8, *input.auto_restock ? 1 : 0) : update.bind_null(8);
    input.restock_threshold ? update.bind_int(9, *input.restock_threshold) : update.bind_null(9);
    input.restock_qty ? update.bind_int(10, *input.restock_qty) : update.bind_null(10);
    update.bind_text(11, mode).bind_int(12, id).run();
    // The storefront shows the platform's account types under the
    // subcategory's names.
    store::Statement labels = db.prepare(
        "UPDATE product_types SET label_zh = ?1, label_en = ?2,"
        " label_ja = CASE WHEN ?3 IS NULL THEN label_ja ELSE NULLIF(?3, '') END, label_ko = CASE "
        "WHEN ?4 IS NULL THEN label_ko ELSE NULLIF(?4, '') END"
        " WHERE subcategory = ?5 AND product_id IN"
        "  (SELECT id FROM products WHERE kind = 'social' AND category = ?6)");
    // The rows are matched by the subcategory's current code, which is the new one after a
    // relocation, and limited to 'social' products of this platform. The Japanese and Korean names
    // follow the same rule: NULL keeps them, an empty string clears them.
    labels.bind_text(1, input.label_zh).bind_text(2, input.label_en);
    bind_optional(labels, 3, input.label_ja);
    bind_optional(labels, 4, input.label_ko);
    labels.bind_text(5, code).bind_text(6, platform.code).run();
    tx.commit();
}

// The subcategory and its supplier links go; its products, items and
// credential lines stay (orders name them) under their codes, as with a
// removed platform.
void remove_subcategory(store::Database& db, std::int64_t id) {
    store::Transaction tx(db);
    // As with a platform, existence is confirmed before the delete.
    require_subcategory(db, id);
    db.prepare("DELETE FROM subcategories WHERE id = ?1").bind_int(1, id).run();
    tx.commit();
}

void reorder_subcategories(store::Database& db, std::int64_t category_id,
                           const std::vector<std::int64_t>& ids) {
    store::Transaction tx(db);
    // The platform must exist, and the ids must be exactly its subcategories; an id belonging to
    // another platform's subcategory fails the set comparison.
    require_category(db, category_id);
    store::Statement existing = db.prepare("SELECT id FROM subcategories WHERE category_id = ?1");
    existing.bind_int(1, category_id);
    check_full_order(ids, ids_of(std::move(existing)));
    store::Statement update = db.prepare("UPDATE subcategories SET sort_order = ?1 WHERE id = ?2");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        update.bind_int(1, static_cast<std::int64_t>(i) + 1).bind_int(2, ids[i]).run();
        update.reset();
    }
    tx.commit();
}

}  // namespace lumora::shop
