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

#include "rpc/router.hpp"
#include "shop/admin_accounts.hpp"

namespace lumora::shop {

inline constexpr std::string_view kAdminSignInNeeded = "未登录或登录已过期";

// The staff account behind the call's bearer token; throws rpc::Error
// UNAUTHORIZED when there is none or it is not live.
Admin require_admin(const rpc::Context& ctx, std::int64_t now);

}  // namespace lumora::shop
