// The console's grouping tools for logical variants, as plain JSON paths.
// Each needs "Authorization: Bearer <staff token>" (401 first, before the
// body is read); failures answer {error} with a 4xx status.
//
//   POST /api/admin/logical-variants/extract-attrs {category, subcategory,
//       limit? (1..100, 40)} → {ok, processed, remaining}
//   POST /api/admin/logical-variants/suggest-merge {category, subcategory,
//       mode: "attrs" | "label"} → {groups: [{groupingKey, label, confidence,
//       members: [{supplierCode, externalId, cost}]}]}
//   POST /api/admin/logical-variants/apply-merge {category, subcategory,
//       groups: [{groupingKey, externalIds}]} → {applied}
//   POST /api/admin/logical-variants/resolve-pending {lvId, action:
//       "confirm" | "reject", targetLvId?} → {ok: true}
//
// The staff side of POST /api/accsmarket/products/partners (a request that
// carries a bearer token; partner_paths.hpp answers the storefront's):
// {productId} → {stock, degraded: false} after asking the supplier and
// keeping the figure as the item's direct stock; without a supplier client
// {degraded: true, error: "供应商未配置"}.
#pragma once

#include <memory>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumora::store {
class Store;
}

namespace lumora::shop {
struct OrderRuntime;
class SupplierStockSource;
}  // namespace lumora::shop

namespace lumora::api {

class PathTable;

void mount_logical_variant_paths(PathTable& server, store::Store& store,
                                 const std::shared_ptr<const shop::OrderRuntime>& runtime);

// The supplier client of this run: the demo's stand-in with --demo, else none.
std::shared_ptr<shop::SupplierStockSource> supplier_stock_source(bool demo);

void refresh_supplier_stock(store::Store& store, const shop::OrderRuntime& runtime,
                            shop::SupplierStockSource* source, const httplib::Request& req,
                            httplib::Response& res);

}  // namespace lumora::api
