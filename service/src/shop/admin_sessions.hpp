// Staff sessions: the bearer tokens the console sends with every call.
//
// A token is 256 random bits handed out once as 64 lowercase hexadecimal
// characters; the store keeps only its SHA-256. A session lasts a fixed
// twelve hours from sign-in and is not stretched by use: a staff token opens
// every order and setting, so a copied one must stop working within a
// working day however busily it is used, and no call has to write to the
// store just to keep a session alive. Signing out ends it at once, as do a
// new password and disabling the account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shop/admin_accounts.hpp"
#include "store/database.hpp"
#include "store/store.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kAdminSessionLifetimeMs = std::int64_t{12} * 60 * 60 * 1000;

// Opens a session for the account and answers its token. Runs in the
// caller's transaction. Throws std::runtime_error when no random bytes can
// be had.
std::string create_admin_session(store::Database& db, std::int64_t admin_id, std::int64_t now);

// The account behind a live token; nothing for an unknown, expired or
// revoked token or a disabled account.
std::optional<Admin> admin_for_token(store::Database& db, std::string_view token, std::int64_t now);

// The account behind an Authorization field ("Bearer <token>"); nothing
// when the field is missing, of another scheme, or its token is not live.
// What every staff-only path and procedure asks first.
std::optional<Admin> admin_for_authorization(store::Store& store,
                                             std::optional<std::string_view> authorization,
                                             std::int64_t now);

// Ends the session with this token; false when there was none.
bool revoke_admin_session(store::Database& db, std::string_view token);

// Ends every session of the account. Runs in the caller's transaction.
void end_admin_sessions(store::Database& db, std::int64_t admin_id);

}  // namespace lumora::shop
