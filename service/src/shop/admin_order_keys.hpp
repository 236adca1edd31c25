// How the console groups orders: by payment method and by how the goods were
// supplied. Orders keep the method as the storefront sent it and the variant
// they bought; these SQL expressions turn that into the console's keys, so
// the sales figures, the order list and the reconciliation agree.
//
// Every expression reads an order row named "o" and its variant joined as
// "v" (LEFT JOIN product_variants v ON v.id = o.variant_id).
#pragma once

#include <string_view>

namespace lumora::shop {

// Orders paid with on-chain USDT sent straight to the shop's own address.
inline constexpr std::string_view kPayOnchain = "onchain";

// "weixin", "nowpayments", "onchain", "balance" or "unknown".
inline constexpr std::string_view kPaymentKeySql =
    "(CASE o.payment WHEN '微信' THEN 'weixin' WHEN 'crypto' THEN 'nowpayments'"
    " WHEN 'onchain' THEN 'onchain' WHEN 'balance' THEN 'balance' ELSE 'unknown' END)";

// Standard products come from the shop's card-key pools ("kami"); account
// variants from local stock ("accs_stock") or by live purchase at the
// supplier ("accs_direct").
inline constexpr std::string_view kFulfilKeySql =
    "(CASE WHEN o.variant_id IS NULL THEN 'kami'"
    " WHEN v.sourcing_mode = 'direct' THEN 'accs_direct' ELSE 'accs_stock' END)";

// A sale: the payment came in and was not handed back.
inline constexpr std::string_view kIsSaleSql =
    "(o.status = 1 AND o.fulfill_status IS NOT 'refunded')";

// The amount in yuan fen (orders keep the unit price).
inline constexpr std::string_view kOrderFenSql = "(o.price_fen * o.num)";

}  // namespace lumora::shop
