// The catalogue's procedures of the RPC endpoint (all queries, no session):
//   unifiedProducts.baseProducts        → {items, rate, auditMode}
//   unifiedProducts.categories          → platforms with their account types
//   unifiedProducts.baseProductDetail   a product key ("d-12") → detail or null
//   unifiedProducts.byId                {id: "a-7"} → a partner listing
//   categories.publicList               → the platforms shown to buyers
//   products.byId                       a product number → {item}
#pragma once

#include "rpc/router.hpp"

namespace lumora::shop {

void register_catalogue_procedures(rpc::Router& router);

}  // namespace lumora::shop
