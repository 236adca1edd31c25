// The console's one list over both kinds of products: the shop's own
// ("d-<n>", priced from supplier items through bindings) and the partner
// marketplace's listings ("a-<n>", as the storefront names them), with the
// supplier each is assigned to.
#pragma once

#include <cstdint>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kUnifiedPageMax = 100;

// unifiedProducts.listForAdmin {source, category?, supplierId?, search?,
// limit, cursor?}: {items, nextCursor}, the first page also {total, rate}.
// Shop products come first in their listing order, then partner listings.
// The cursor is the position of the next row.
wire::Value unified_product_page(store::Database& db, const rpc::InputReader& in);

// unifiedProducts.setSupplier {id, supplierId, introOverride?, markupRatio?,
// originRatio?}: {ok}. The ratios and description mode apply to shop
// products only.
wire::Value set_product_supplier(store::Database& db, const rpc::InputReader& in);

// unifiedProducts.setSupplierByCategory {category, supplierId}: every
// partner listing of the platform; {count}.
wire::Value set_supplier_by_category(store::Database& db, const rpc::InputReader& in);

}  // namespace lumora::shop
