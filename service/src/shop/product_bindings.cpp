/*
 * Lists, adds and removes the supplier bindings of shop products. Adding checks the product
 * (standard kind only), the supplier and the platform, subcategory and variant through
 * check_catalogue. It then refuses an exact duplicate, inserts the row and fills the product's
 * supplier_category when it has none, all inside one transaction. Listing joins the platform,
 * subcategory, supplier and variant labels and marks the first row by id as primary. Removing
 * deletes by id and reports NOT_FOUND when no row changed.
 */
#include "shop/product_bindings.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rpc/error.hpp"
#include "shop/catalogue_rows.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

// 2^53 is the limit up to which every integer is exact in a double; it is the upper bound for each
// id read from input.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;
// Passed as the maximum length when reading category and subcategory codes.
constexpr std::size_t kMaxCodeChars = 64;

// Marked noreturn, so callers can refuse inside a branch without a return after it.
[[noreturn]] void refuse(const std::string& message) { throw rpc::Error("BAD_REQUEST", message); }

// True when the query, with `id` bound to ?1, yields at least one row; the product and supplier
// checks use it.
bool exists(store::Database& db, std::string_view sql, std::int64_t id) {
    store::Statement query = db.prepare(sql);
    query.bind_int(1, id);
    return query.step();
}

// An absent, blank or whitespace-only field all become nullopt, so "" and "  " both mean no
// subcategory; " tg " becomes "tg".
std::optional<std::string> code_or_null(const rpc::InputReader& in, std::string_view field) {
    std::string code(util::trimmed(in.optional_string(field, kMaxCodeChars).value_or("")));
    return code.empty() ? std::nullopt : std::optional<std::string>(std::move(code));
}

// The subcategory must be one of the platform's; the logical variant one of
// the subcategory's.
void check_catalogue(store::Database& db, const std::string& category,
                     const std::optional<std::string>& subcategory,
                     std::optional<std::int64_t> variant) {
    // The platform row stays current after step(), and its id is read again below to scope the
    // subcategory lookup.
    store::Statement platform = db.prepare("SELECT id FROM categories WHERE code = ?1");
    platform.bind_text(1, category);
    if (!platform.step()) {
        refuse("平台不存在");
    }
    const bool umbrella = std::find(kUmbrellaPlatforms.begin(), kUmbrellaPlatforms.end(),
                                    category) != kUmbrellaPlatforms.end();
    // Without a subcategory the binding covers the whole platform. That is refused for umbrella
    // platforms, and also when a variant is given, because a variant is only checked within a
    // subcategory.
    if (!subcategory) {
        if (umbrella) {
            refuse("该平台下的商品各不相同，必须选择子分类");
        }
        if (variant) {
            refuse("指定款式时必须选择子分类");
        }
        return;
    }
    // The subcategory code must exist under this platform's id, not just under any platform.
    store::Statement sub =
        db.prepare("SELECT 1 FROM subcategories WHERE category_id = ?1 AND code = ?2");
    sub.bind_int(1, platform.column_int(0)).bind_text(2, *subcategory);
    if (!sub.step()) {
        refuse("子分类不属于所选平台");
    }
    if (variant) {
        // The variant must match both the platform and the subcategory, so a variant id from
        // another subcategory is refused.
        store::Statement lv = db.prepare(
            "SELECT 1 FROM logical_variants WHERE id = ?1 AND category = ?2 AND subcategory = ?3");
        lv.bind_int(1, *variant).bind_text(2, category).bind_text(3, *subcategory);
        if (!lv.step()) {
            refuse("款式不属于所选子分类");
        }
    }
}

}  // namespace

// The product's existence is not checked here; an unknown id yields an empty array.
wire::Value product_binding_list(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const std::int64_t product_id = in.require_int("productId", 1, kMaxId);
    // A variant is shown by its primary member's id and its own labels (the
    // member's while it has none).
    store::Statement query = db.prepare(
        "SELECT b.id, b.category, b.subcategory, c.label_zh, c.label_en, s.label_zh, s.label_en,"
        "  b.supplier_id, sp.name, m.id, COALESCE(l.label_zh, m.label_zh),"
        "  COALESCE(l.label_en, m.label_en)"
        " FROM product_bindings b"
        " LEFT JOIN categories c ON c.code = b.category"
        " LEFT JOIN subcategories s ON s.category_id = c.id AND s.code = b.subcategory"
        " LEFT JOIN suppliers sp ON sp.id = b.supplier_id"
        " LEFT JOIN logical_variants l ON l.id = b.logical_variant_id"
        " LEFT JOIN product_variants m ON m.id = (SELECT v.id FROM product_variants v"
        "  WHERE v.logical_variant_id = b.logical_variant_id ORDER BY v.member_rank, v.id LIMIT 1)"
        " WHERE b.product_id = ?1 ORDER BY b.id");
    query.bind_int(1, product_id);
    std::vector<wire::Value> list;
    while (query.step()) {
        wire::Value binding = wire::Value::object({
            {"id", wire::Value(query.column_int(0))},
            {"category", wire::Value(query.column_text(1))},
            {"subcategory", rows::text_or_null(query, 2)},
        });
        // Labels are set only when the column is non-null, so a missing label is left out of the
        // object, while subcategory and supplierName are sent as null.
        const auto label = [&](const char* name, int column) {
            if (!query.column_is_null(column)) {
                binding.set_member(name, wire::Value(query.column_text(column)));
            }
        };
        label("categoryLabelZh", 3);
        label("categoryLabelEn", 4);
        label("subcategoryLabelZh", 5);
        label("subcategoryLabelEn", 6);
        binding.set_member("supplierId", wire::Value(query.column_int(7)));
        binding.set_member("supplierName", rows::text_or_null(query, 8));
        binding.set_member("variantExternalId", query.column_is_null(9)
                                                    ? wire::Value(nullptr)
                                                    : wire::Value(query.column_int(9)));
        label("variantLabelZh", 10);
        label("variantLabelEn", 11);
        // The rows come ordered by id, and the list is empty only on the first row, so only the
        // lowest id is marked primary.
        binding.set_member("isPrimary", wire::Value(list.empty()));
        list.push_back(std::move(binding));
    }
    return wire::Value::array(std::move(list));
}

wire::Value add_product_binding(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    in.require_object();
    const std::int64_t product_id = in.require_int("productId", 1, kMaxId);
    const std::int64_t supplier_id = in.require_int("supplierId", 1, kMaxId);
    const std::string category(util::trimmed(in.require_string("category", kMaxCodeChars)));
    const std::optional<std::string> subcategory = code_or_null(in, "subcategory");
    const std::optional<std::int64_t> variant = in.optional_int("logicalVariantId", 1, kMaxId);
    // The existence checks, the duplicate test, the insert and the supplier_category update all
    // run inside this one transaction, committed only at the end.
    store::Transaction tx(db);
    // An unknown product or one of another kind is NOT_FOUND; the other refusals are BAD_REQUEST.
    if (!exists(db, "SELECT 1 FROM products WHERE id = ?1 AND kind = 'standard'", product_id)) {
        throw rpc::Error("NOT_FOUND", "商品不存在");
    }
    if (!exists(db, "SELECT 1 FROM suppliers WHERE id = ?1", supplier_id)) {
        refuse("供应商不存在");
    }
    check_catalogue(db, category, subcategory, variant);
    // `IS` compares NULL with NULL as equal. With `=`, two bindings without a subcategory or
    // variant would never match, and the duplicate would be inserted.
    store::Statement same = db.prepare(
        "SELECT 1 FROM product_bindings WHERE product_id = ?1 AND supplier_id = ?2"
        " AND category = ?3 AND subcategory IS ?4 AND logical_variant_id IS ?5");
    same.bind_int(1, product_id).bind_int(2, supplier_id).bind_text(3, category);
    subcategory ? same.bind_text(4, *subcategory) : same.bind_null(4);
    variant ? same.bind_int(5, *variant) : same.bind_null(5);
    if (same.step()) {
        throw rpc::Error("CONFLICT", "已有相同的绑定");
    }
    store::Statement insert = db.prepare(
        "INSERT INTO product_bindings (product_id, supplier_id, category, subcategory,"
        " logical_variant_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind_int(1, product_id).bind_int(2, supplier_id).bind_text(3, category);
    subcategory ? insert.bind_text(4, *subcategory) : insert.bind_null(4);
    variant ? insert.bind_int(5, *variant) : insert.bind_null(5);
    insert.bind_int(6, now).run();
    // Read straight after the insert, before the UPDATE below runs.
    const std::int64_t id = db.last_insert_rowid();
    // The product's platform is set only while supplier_category is NULL or ''. For example, a
    // first binding under "games" sets it to "games", and a later binding under "other-emails"
    // leaves it as it is.
    db.prepare(
          "UPDATE products SET supplier_category = ?2 WHERE id = ?1"
          " AND COALESCE(supplier_category, '') = ''")
        .bind_int(1, product_id)
        .bind_text(2, category)
        .run();
    tx.commit();
    return wire::Value::object({{"id", wire::Value(id)}});
}

// A single delete with no transaction; the product's supplier_category is not touched.
wire::Value remove_product_binding(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const std::int64_t id = in.require_int("id", 1, kMaxId);
    store::Statement remove = db.prepare("DELETE FROM product_bindings WHERE id = ?1");
    remove.bind_int(1, id).run();
    // Zero changed rows means no binding had this id.
    if (db.changes() == 0) {
        throw rpc::Error("NOT_FOUND", "绑定不存在");
    }
    return wire::Value::object({{"ok", wire::Value(true)}});
}

}  // namespace lumora::shop
