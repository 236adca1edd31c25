// Staff accounts. Nobody can make one through a request: they come from the
// command line (`lumora-service admin add EMAIL`) or, in a demo store, from
// the first run. Either way the password is made up by the service and shown
// once; none is written in the source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"
#include "store/store.hpp"

namespace lumora::shop {

inline constexpr std::string_view kDemoAdminEmail = "admin@lumora.example";
// Letters and digits of a 48-symbol alphabet: about 111 bits.
inline constexpr std::size_t kAdminPasswordLength = 20;

struct Admin {
    std::int64_t id = 0;
    std::string email;
};

struct AdminCredentials {
    std::string email;
    std::string password;
};

// The account with this (normalised) address that may sign in; nothing for
// an unknown or disabled one.
std::optional<Admin> find_admin_by_email(store::Database& db, std::string_view email);

// The stored password text of an account that may sign in.
std::optional<std::string> admin_password(store::Database& db, std::int64_t admin_id);

// Every account that may sign in, by address.
std::vector<Admin> active_admins(store::Database& db);

// Creates the account, or gives an existing one a new password (enabling it
// again and ending its sessions, since whoever held the old password may
// hold them), with a password made up now. The address must already be
// normalised and plausible. One transaction.
AdminCredentials set_up_admin(store::Database& db, std::string_view email, std::int64_t now);

// Stops or allows sign-in; a disabled account's sessions end at once.
// False when there is no such account.
bool set_admin_disabled(store::Database& db, std::string_view email, bool disabled);

// The demo store's staff account, made when the store has none at all; the
// answer is the only place its password exists.
std::optional<AdminCredentials> seed_demo_admin(store::Store& store, std::int64_t now);

}  // namespace lumora::shop
