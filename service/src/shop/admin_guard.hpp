// The first line of every staff-only procedure:
//
//   router.query("orders.salesDashboard", [runtime](const rpc::Context& ctx, ...) {
//       const shop::Admin admin = shop::require_admin(ctx, runtime->clock());
//       ...
//
// The console sends its token in the Authorization field of the sealed
// call, never in the input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "rpc/input_reader.hpp"
#include "rpc/router.hpp"
#include "shop/admin_accounts.hpp"
#include "store/database.hpp"

namespace lumora::shop {

struct OrderRuntime;

inline constexpr std::string_view kAdminSignInNeeded = "未登录或登录已过期";

// The staff account behind the call's bearer token; throws rpc::Error
// UNAUTHORIZED when there is none or it is not live.
Admin require_admin(const rpc::Context& ctx, std::int64_t now);

// Work behind the staff check: the store, the call's raw input and the time.
using StaffWork = std::function<wire::Value(store::Database&, const wire::Value&, std::int64_t)>;

// A handler that checks the staff session before the input is looked at (a
// caller without one learns nothing about what the procedure accepts), then
// runs `work` with the store. Throws std::invalid_argument without a runtime.
rpc::Handler staff_handler(std::shared_ptr<const OrderRuntime> runtime, StaffWork work);

// The same for work that reads its input through an InputReader.
using StaffReaderWork = wire::Value (*)(store::Database&, const rpc::InputReader&, std::int64_t);
rpc::Handler staff_only(const std::shared_ptr<const OrderRuntime>& runtime, StaffReaderWork work);

}  // namespace lumora::shop
