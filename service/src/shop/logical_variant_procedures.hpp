// The console's logical-variant procedures; each checks the staff session
// first (admin_guard.hpp), then reads its input. Amounts are US dollars.
//
//   categories.listLogicalVariants (query) {category, subcategory, page? (from
//       1), pageSize? (1..300, 20), filter? all|merged|single|pending,
//       supplierCode?, search?} → logical_variants.hpp
//   categories.listPendingLogicalVariants (query) {category, subcategory}
//   categories.bulkSetLogicalVariantSourcing {category, subcategory,
//       mode: null|"pool"|"direct", supplierCode?} → {updated}
//   categories.bulkSetLogicalVariantDisplay {category, subcategory, enabled,
//       supplierCode?} → {updated}
//   categories.setLogicalVariantDisplay {id, enabled?, sortOrder?, labelZh?,
//       labelEn?, descZh?, descEn?, manualCost? (dollars ≥ 0 or null),
//       pricingMode?, sourcingMode? (null inherits)} → {ok}
//   categories.setMemberPrimary {externalId} → {ok}
//   categories.setMemberLocked {externalId, locked} → {ok}
//   categories.removeMemberFromLv {externalId} → {lvId: the member's variant now}
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"

namespace lumora::shop {

void register_logical_variant_procedures(rpc::Router& router,
                                         const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
