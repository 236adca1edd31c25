// The console's own shop products: the list the product editor picks from,
// saving from the editor, and the order the storefront lists them in.
//
// A shop product is a standard row of `products` (the social rows are the
// platforms' base products, which hold the supplier items). Prices arrive
// as yuan with at most two decimals and are kept in fen.
#pragma once

#include <cstdint>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::size_t kMaxProductTitleChars = 200;
inline constexpr std::string_view kDuplicateTitle = "已有同名商品";

// products.listForAdmin: {items, rate}.
wire::Value admin_shop_products(store::Database& db);

// products.create: creates, or updates the product `id`; answers {id}.
// Titles are unique: the check and the write share one transaction.
wire::Value save_shop_product(store::Database& db, const rpc::InputReader& in, std::int64_t now);

// unifiedProducts.reorderProducts {ids}: the named shop products take the
// listing order given, all at once; an unknown id changes nothing.
wire::Value reorder_shop_products(store::Database& db, const rpc::InputReader& in);

// Whether the image is a picture uploaded here (its served path) or an
// http(s) address.
bool is_product_image(store::Database& db, std::string_view image);

}  // namespace lumora::shop
