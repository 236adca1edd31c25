// Supplier bindings of shop products: which supplier items a product sells.
//
// A binding names a supplier and a platform, optionally one subcategory
// (none: every enabled one) and one logical variant of it (none: every
// one). The first binding (lowest id) is the primary one; removing it makes
// the next the primary. The umbrella platforms group unrelated products, so
// a binding to one of them must name its subcategory.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::array<std::string_view, 3> kUmbrellaPlatforms{"games", "other-accounts",
                                                                    "other-emails"};

// unifiedProducts.listProductBindings {productId}: the bindings in order.
wire::Value product_binding_list(store::Database& db, const rpc::InputReader& in);

// unifiedProducts.addProductBinding {productId, supplierId, category,
// subcategory, logicalVariantId}: {id}. The product's first binding also
// sets the platform it sells under, when it has none yet.
wire::Value add_product_binding(store::Database& db, const rpc::InputReader& in, std::int64_t now);

// unifiedProducts.removeProductBinding {id}: {ok}.
wire::Value remove_product_binding(store::Database& db, const rpc::InputReader& in);

}  // namespace lumora::shop
