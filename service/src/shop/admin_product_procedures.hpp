// The console's procedures over shop products, partner listings and
// bindings. Each one first checks the staff session of the call
// (admin_guard.hpp), before it reads its input.
//
//   products.listForAdmin (query) → admin_products.hpp
//   products.create (mutation) {id?, title, title_en, num, price,
//       origin_price, image, pay_type, content, content_en,
//       content_segments, kami, keywords} → {id}
//   unifiedProducts.listForAdmin (query) → admin_unified_products.hpp
//   unifiedProducts.setSupplier, setSupplierByCategory (mutations)
//   unifiedProducts.reorderProducts (mutation) {ids}
//   unifiedProducts.listProductBindings (query), addProductBinding,
//       removeProductBinding (mutations) → product_bindings.hpp
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"

namespace lumora::shop {

void register_admin_product_procedures(rpc::Router& router,
                                       const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
