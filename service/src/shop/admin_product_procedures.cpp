/*
 * Registers the console's product procedures, each wrapped in staff_only with the shared runtime
 * so the staff check precedes the handler. Queries list shop products, partner listings and
 * bindings; mutations save and reorder products, set suppliers and add or remove bindings.
 * Handlers that already take database, input and time are passed directly. The others go through
 * lambdas that drop the time argument or the input.
 */
#include "shop/admin_product_procedures.hpp"

#include <stdexcept>

#include "shop/account_input.hpp"
#include "shop/admin_guard.hpp"
#include "shop/admin_products.hpp"
#include "shop/admin_unified_products.hpp"
#include "shop/product_bindings.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {}  // namespace

void register_admin_product_procedures(rpc::Router& router,
                                       const std::shared_ptr<const OrderRuntime>& runtime) {
    // A missing runtime fails at registration, before any procedure is added.
    if (!runtime) {
        throw std::invalid_argument("staff procedures need a runtime");
    }
    router.query("products.listForAdmin",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader&,
                                        std::int64_t) { return admin_shop_products(db); }));
    // save_shop_product is passed directly because it uses the call time for created_at on insert.
    router.mutation("products.create", staff_only(runtime, save_shop_product));
    router.query("unifiedProducts.listForAdmin",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader& in,
                                        std::int64_t) { return unified_product_page(db, in); }));
    // setSupplier and setSupplierByCategory are separate procedures over the same supplier field,
    // one per product and one per category.
    router.mutation("unifiedProducts.setSupplier",
                    staff_only(runtime, [](store::Database& db, const rpc::InputReader& in,
                                           std::int64_t) { return set_product_supplier(db, in); }));
    router.mutation(
        "unifiedProducts.setSupplierByCategory",
        staff_only(runtime, [](store::Database& db, const rpc::InputReader& in, std::int64_t) {
            return set_supplier_by_category(db, in);
        }));
    router.mutation(
        "unifiedProducts.reorderProducts",
        staff_only(runtime, [](store::Database& db, const rpc::InputReader& in, std::int64_t) {
            return reorder_shop_products(db, in);
        }));
    router.query("unifiedProducts.listProductBindings",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader& in,
                                        std::int64_t) { return product_binding_list(db, in); }));
    router.mutation("unifiedProducts.addProductBinding", staff_only(runtime, add_product_binding));
    router.mutation(
        "unifiedProducts.removeProductBinding",
        staff_only(runtime, [](store::Database& db, const rpc::InputReader& in, std::int64_t) {
            return remove_product_binding(db, in);
        }));
}

}  // namespace lumora::shop
