// The console's view of a subcategory's logical variants: the filtered,
// paged list with its counts and supplier facets, and the groupings that
// wait for staff review. Amounts leave here in US dollars.
//
// Counts and supplier facets follow the search but neither the supplier
// filter nor the pill, so "all suppliers (n)" and each supplier's figure
// stay comparable while staff switch between them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kLogicalVariantPageMax = 300;

struct LogicalVariantQuery {
    std::string category;
    std::string subcategory;
    std::int64_t page = 1;
    std::int64_t page_size = 20;
    std::string filter = "all";  // all | merged | single | pending
    std::optional<std::string> supplier_code;
    std::optional<std::string> search;
};

// {items, total, counts: {all, merged, single, pending}, supplierFacets}.
nlohmann::json list_logical_variants(store::Database& db, const LogicalVariantQuery& query);

// {items: [{id, members: [{supplierCode, externalId}], labelZh, labelEn,
// targetLabel, targetLvId, confidence}]}.
nlohmann::json list_pending_logical_variants(store::Database& db, const std::string& category,
                                             const std::string& subcategory);

}  // namespace lumora::shop
