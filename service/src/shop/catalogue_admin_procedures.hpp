// The catalogue console's procedures (categories.*, suppliers.list and the
// catalogue's settings.*), all staff-only.
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"

namespace lumora::shop {

void register_catalogue_admin_procedures(rpc::Router& router,
                                         const std::shared_ptr<const OrderRuntime>& runtime);

// The structural ones (promote, merge, move); registered by the above.
void register_catalogue_structure_procedures(rpc::Router& router,
                                             const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
