// The console's view of the catalogue's two levels: platforms and their
// subcategories with names, order, switches and supplier mappings. Every
// change runs in one transaction and throws CatalogueRefused on bad input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shop/catalogue_codes.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::size_t kMaxCatalogueCodeChars = 64;
inline constexpr std::size_t kMaxCatalogueLabelChars = 120;

struct CategoryInput {
    std::optional<std::int64_t> id;
    std::string code;
    std::string label_zh;
    std::string label_en;
    std::optional<std::string> label_ja;
    std::optional<std::string> label_ko;
    std::string icon;
    std::int64_t sort_order = 0;
    bool enabled = true;
};

struct SubcategoryInput {
    std::optional<std::int64_t> id;
    std::int64_t category_id = 0;
    std::string code;
    std::string label_zh;
    std::string label_en;
    std::optional<std::string> label_ja;
    std::optional<std::string> label_ko;
    std::optional<std::string> icon;
    std::int64_t sort_order = 0;
    bool enabled = true;
    std::optional<bool> auto_restock;
    std::optional<std::int64_t> restock_threshold;
    std::optional<std::int64_t> restock_qty;
    std::optional<std::string> sourcing_mode;
};

// A platform code: lower-case letters, digits, "-" and "_"; refused otherwise.
std::string checked_category_code(std::string_view code);
// A subcategory code (the supplier's own name for it): trimmed, non-empty,
// without control characters or ":" (rule keys join codes with it).
std::string checked_subcategory_code(std::string_view code);

// categories.listAdmin and suppliers.list.
wire::Value admin_categories(store::Database& db);
wire::Value supplier_list(store::Database& db);

std::int64_t upsert_category(store::Database& db, const CategoryInput& input);
void remove_category(store::Database& db, std::int64_t id);
void reorder_categories(store::Database& db, const std::vector<std::int64_t>& ids);

void upsert_subcategory(store::Database& db, const SubcategoryInput& input, std::int64_t now);
void remove_subcategory(store::Database& db, std::int64_t id);
void reorder_subcategories(store::Database& db, std::int64_t category_id,
                           const std::vector<std::int64_t>& ids);

void set_supplier_link(store::Database& db, std::int64_t subcategory_id, std::int64_t supplier_id,
                       const std::optional<std::string>& external_cat_id, bool enabled);
void remove_supplier_link(store::Database& db, std::int64_t id);

}  // namespace lumora::shop
