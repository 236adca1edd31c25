// The pieces every console change to the catalogue's shape is built from.
//
// Products, logical variants, minimum-order rules and bindings name platforms
// and subcategories by code, and a platform's supplier items live in the
// product_types row of its base product (the social product whose category
// is the platform's code). So a subcategory that is renamed or moves to
// another platform takes its codes and its items along: these functions do
// one step each, and the caller runs them inside one transaction so that a
// refusal halfway leaves nothing changed.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

// Why a catalogue change was refused. Thrown inside the change's transaction,
// so nothing of it stays; the procedures turn it into the caller's error.
class CatalogueRefused : public std::runtime_error {
public:
    enum class Kind { BadRequest, NotFound, Conflict };
    CatalogueRefused(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

[[noreturn]] void refuse_catalogue(CatalogueRefused::Kind kind, const std::string& message);

struct CategoryRow {
    std::int64_t id = 0;
    std::string code;
    std::string label_zh;
    std::string label_en;
    std::string icon;
};

struct SubcategoryRow {
    std::int64_t id = 0;
    std::int64_t category_id = 0;
    std::string category;  // the owning platform's code
    std::string code;
    std::string label_zh;
    std::string label_en;
};

// Throw NOT_FOUND when the row does not exist.
CategoryRow require_category(store::Database& db, std::int64_t id);
SubcategoryRow require_subcategory(store::Database& db, std::int64_t id);
std::optional<CategoryRow> category_by_code(store::Database& db, std::string_view code);

bool subcategory_code_taken(store::Database& db, std::int64_t category_id, std::string_view code);
// `wanted` when it is free in the category, else wanted-2, wanted-3, ...
std::string free_subcategory_code(store::Database& db, std::int64_t category_id,
                                  const std::string& wanted);
// One past the highest display order of the category's subcategories.
std::int64_t next_subcategory_order(store::Database& db, std::int64_t category_id);

// The category's subcategories in display order.
std::vector<SubcategoryRow> subcategories_of(store::Database& db, std::int64_t category_id);
// A new subcategory at the end of the platform's list; CONFLICT when the
// code is taken there. Answers its id.
std::int64_t add_subcategory(store::Database& db, const CategoryRow& platform,
                             const std::string& code, const std::string& label_zh,
                             const std::string& label_en);

// The platform's base product; made from the platform's names when `create`
// is set and it has none.
std::optional<std::int64_t> base_product(store::Database& db, const CategoryRow& platform,
                                         bool create, std::int64_t now);

// Moves every supplier item of the subcategory `from_sub` of platform
// `from_platform` into subcategory `to_sub` of `to`, with their credential
// lines. Answers the number of items moved.
std::int64_t move_items(store::Database& db, const std::string& from_platform,
                        const std::string& from_sub, const CategoryRow& to,
                        const SubcategoryRow& to_sub, std::int64_t now);

// Moves one supplier item (and its credential lines) into the subcategory.
void move_item(store::Database& db, std::int64_t item_id, const CategoryRow& to,
               const SubcategoryRow& to_sub, std::int64_t now);

// Rewrites (from_platform, from_sub) to (to_platform, to_sub) in products,
// partner listings, logical variants, rules and bindings. Answers how many
// products (own and partner) changed.
std::int64_t rewrite_codes(store::Database& db, const std::string& from_platform,
                           const std::string& from_sub, const std::string& to_platform,
                           const std::string& to_sub);

// The subcategory moves to `to` (which may be its own platform) under
// `new_code`, taking its items, products, variants, rules and bindings; its
// supplier links follow the row. Answers the number of products moved.
std::int64_t relocate_subcategory(store::Database& db, const SubcategoryRow& sub,
                                  const CategoryRow& to, const std::string& new_code,
                                  bool keep_order, std::int64_t now);

// A platform's code changes everywhere it is named.
void rename_platform(store::Database& db, const std::string& from, const std::string& to);

}  // namespace lumora::shop
