#include "shop/admin_guard.hpp"

#include <string>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/admin_sessions.hpp"

namespace lumora::shop {

Admin require_admin(const rpc::Context& ctx, std::int64_t now) {
    std::optional<Admin> admin =
        admin_for_authorization(store_of(ctx), ctx.header("authorization"), now);
    if (!admin) {
        throw rpc::Error("UNAUTHORIZED", std::string(kAdminSignInNeeded));
    }
    return std::move(*admin);
}

}  // namespace lumora::shop
