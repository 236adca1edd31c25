// Signing staff in: by password, by a mailed code, and by a hand-off that
// another window approved. Built from the same pieces as customer sign-in
// (codes, scrypt, the lockout) with staff codes and staff failures kept
// apart from the customers' own, so neither kind of account can be used to
// get into or lock out the other.
//
// Addresses arrive normalised and checked. Every function runs in its own
// transaction and answers a value; a refused guess is still committed, so
// that it counts. An unknown or disabled address gets exactly the answer a
// wrong password or code gets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shop/sign_in.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// Mails a staff code when the address belongs to an account that may sign
// in. A code is issued (and the once-a-minute limit applies) for any
// address, mailed or not, so the answer never tells whether it is staff.
std::optional<SignInRefusal> request_admin_code(store::Database& db, std::string_view email,
                                                std::string_view locale, std::int64_t now);

std::variant<SignedIn, SignInRefusal> admin_sign_in_with_code(store::Database& db,
                                                              std::string_view email,
                                                              std::string_view code,
                                                              std::int64_t now);

std::variant<SignedIn, SignInRefusal> admin_sign_in_with_password(store::Database& db,
                                                                  std::string_view email,
                                                                  std::string_view password,
                                                                  std::int64_t now);

// A session for an account that may sign in, with no secret asked: for the
// development path and the approved hand-off. Nothing for anyone else.
std::optional<SignedIn> open_admin_session(store::Database& db, std::int64_t admin_id,
                                           std::int64_t now);

}  // namespace lumora::shop
