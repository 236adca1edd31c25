// The console's structural changes to the catalogue: a subcategory promoted
// to a platform of its own, a platform merged into another, a subcategory
// moved to another platform, supplier items and logical variants moved to
// another subcategory. Each runs in ONE transaction: products, items, their
// credential lines, logical variants, rules, bindings and links follow, and
// a refusal anywhere (CatalogueRefused) leaves the store as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

struct PromoteGroup {
    std::string code;
    std::string label_zh;
    std::string label_en;
    std::vector<std::int64_t> item_ids;  // the items' external ids
};

struct PromoteRequest {
    std::int64_t subcategory_id = 0;
    std::string code;
    std::string label_zh;
    std::string label_en;
    // Empty: the subcategory moves whole into the new platform.
    std::vector<PromoteGroup> groups;
};

struct Promoted {
    std::int64_t category_id = 0;
    std::int64_t moved_products = 0;
};

struct DroppedLink {
    std::int64_t supplier_id = 0;
    std::optional<std::string> external_cat_id;
};

struct Merged {
    std::int64_t moved_subs = 0;
    std::int64_t moved_products = 0;
    std::vector<DroppedLink> dropped_links;
};

struct MovedSubcategory {
    std::int64_t moved_products = 0;
    bool renamed = false;
    std::string new_code;
};

enum class MergeMode { Collapse, Preserve };

Promoted promote_subcategory(store::Database& db, const PromoteRequest& request, std::int64_t now);
Merged merge_category_into(store::Database& db, std::int64_t source_id, std::int64_t target_id,
                           MergeMode mode, std::int64_t now);
MovedSubcategory move_subcategory_to_category(store::Database& db, std::int64_t subcategory_id,
                                              std::int64_t target_category_id, std::int64_t now);
void move_variant_to_subcategory(store::Database& db, std::int64_t item_id,
                                 std::int64_t target_subcategory_id, std::int64_t now);
void move_logical_variant_to_subcategory(store::Database& db, std::int64_t lv_id,
                                         std::int64_t target_subcategory_id, std::int64_t now);

}  // namespace lumora::shop
