/*
 * Puts the staff-session check in front of staff procedures. require_admin resolves the call's
 * Authorization header to an enabled staff account. staff_handler wraps work so that this check
 * runs, using the runtime's clock, before the input or the store is used. staff_only adapts work
 * that takes an InputReader to the same wrapper.
 */
#include "shop/admin_guard.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/admin_sessions.hpp"
#include "shop/orders_runtime.hpp"
#include "store/store.hpp"

namespace lumora::shop {

Admin require_admin(const rpc::Context& ctx, std::int64_t now) {
    std::optional<Admin> admin =
        admin_for_authorization(store_of(ctx), ctx.header("authorization"), now);
    if (!admin) {
        throw rpc::Error("UNAUTHORIZED", std::string(kAdminSignInNeeded));
    }
    return std::move(*admin);
}

rpc::Handler staff_handler(std::shared_ptr<const OrderRuntime> runtime, StaffWork work) {
    if (!runtime) {
        throw std::invalid_argument("staff procedures need a runtime");
    }
    return [runtime = std::move(runtime), work = std::move(work)](const rpc::Context& ctx,
                                                                  const wire::Value& input) {
        // A single clock reading serves both the session check and the work, so the two agree on
        // the time.
        const std::int64_t now = runtime->clock();
        require_admin(ctx, now);
        return store_of(ctx).with([&](store::Database& db) { return work(db, input, now); });
    };
}

rpc::Handler staff_only(const std::shared_ptr<const OrderRuntime>& runtime, StaffReaderWork work) {
    return staff_handler(runtime,
                         [work](store::Database& db, const wire::Value& input, std::int64_t now) {
                             const rpc::InputReader in(input);
                             return work(db, in, now);
                         });
}

}  // namespace lumora::shop
