// One-time codes mailed to an address, and the brakes on guessing them or a
// password.
//
// A code is six random digits, kept only as a salted SHA-256, good for ten
// minutes, for one use and for five guesses. Asking for a new code retires
// the old one and is allowed once a minute per address, so a guesser gets
// at most five tries a minute. Sign-in codes, reset codes, the codes that
// prove an address in the support chat and staff sign-in codes are separate:
// none can stand in for another.
//
// None of these functions opens a transaction: the caller's transaction also
// holds what the code unlocks, and a wrong guess must be counted even when
// the caller answers with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "store/database.hpp"

namespace lumora::shop {

enum class CodePurpose { Login, Reset, Chat, Admin };

inline constexpr std::size_t kCodeDigits = 6;
inline constexpr std::int64_t kCodeLifetimeMs = std::int64_t{10} * 60 * 1000;
inline constexpr std::int64_t kCodeResendMs = std::int64_t{60} * 1000;
inline constexpr int kMaxCodeAttempts = 5;

// A new code was refused: the last one went out less than a minute ago.
struct ResendTooSoon {
    std::int64_t wait_ms = 0;
};

// A fresh code for the address (normalised) and purpose, retiring any
// earlier one of that purpose; the code itself is returned only here.
std::variant<std::string, ResendTooSoon> issue_code(store::Database& db, std::string_view email,
                                                    CodePurpose purpose, std::int64_t now);

enum class CodeCheck {
    Accepted,   // right; the code is used up
    Wrong,      // wrong; guesses are left
    Exhausted,  // wrong and no guesses are left (or none were)
    Missing,    // no live code: never sent, expired, used or replaced
};

CodeCheck check_code(store::Database& db, std::string_view email, CodePurpose purpose,
                     std::string_view code, std::int64_t now);

// Password guesses per address: this many failures within the window lock
// the address out until the oldest of them leaves it. Customer and staff
// accounts are counted apart, so that one address used for both is not
// locked out of one by guesses at the other.
inline constexpr int kMaxPasswordFailures = 5;
inline constexpr std::int64_t kPasswordFailureWindowMs = std::int64_t{5} * 60 * 1000;

enum class LockoutScope { Customer, Admin };

// How long until the address may try a password again; 0 when it may now.
std::int64_t password_lockout_ms(store::Database& db, std::string_view email, std::int64_t now,
                                 LockoutScope scope = LockoutScope::Customer);
void record_password_failure(store::Database& db, std::string_view email, std::int64_t now,
                             LockoutScope scope = LockoutScope::Customer);
void clear_password_failures(store::Database& db, std::string_view email,
                             LockoutScope scope = LockoutScope::Customer);

}  // namespace lumora::shop
