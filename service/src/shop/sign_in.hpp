// Signing customers in: by a mailed code, by password, by resetting the
// password with a mailed code; and setting or changing the password.
//
// Addresses arrive normalised and checked (normalize_email,
// is_plausible_email). Every function runs in its own transaction and
// answers a value: what went wrong is a SignInRefusal for the caller to word.
// A refused guess is still committed, so that it counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shop/login_codes.hpp"
#include "store/database.hpp"

namespace lumora::shop {

struct SignedIn {
    std::string token;
    std::string email;
};

enum class SignInProblem {
    CodeSentRecently,  // wait_ms until a new code may be asked for
    CodeWrong,         // guesses are left
    CodeExhausted,     // no guesses left: ask for a new code
    CodeMissing,       // no live code for this address
    BadCredentials,    // unknown address, no password or a wrong one: one answer for all
    TooManyAttempts,   // wait_ms until passwords may be tried again
    PasswordTooShort,  // a new password breaks the rules
    PasswordTooLong,
    CurrentPasswordNeeded,  // changing a password needs the current one
    CurrentPasswordWrong,
};

struct SignInRefusal {
    SignInProblem problem;
    std::int64_t wait_ms = 0;
};

// Mails a fresh code in the locale; answers the address it went to.
std::variant<std::string, SignInRefusal> request_code(store::Database& db, std::string_view email,
                                                      CodePurpose purpose, std::string_view locale,
                                                      std::int64_t now);

// A right sign-in code opens a session, creating the customer on first use;
// either way the address counts as verified from now on.
std::variant<SignedIn, SignInRefusal> sign_in_with_code(store::Database& db, std::string_view email,
                                                        std::string_view code, std::int64_t now);

std::variant<SignedIn, SignInRefusal> sign_in_with_password(store::Database& db,
                                                            std::string_view email,
                                                            std::string_view password,
                                                            std::int64_t now);

// A right reset code sets the new password, ends every session the account
// had and opens a new one. The code proves the mailbox, so an address
// without an account gets one, as a sign-in code would give it.
std::variant<SignedIn, SignInRefusal> reset_password(store::Database& db, std::string_view email,
                                                     std::string_view code,
                                                     std::string_view new_password,
                                                     std::int64_t now);

// Sets the password of the customer behind `session_token` (which stays
// signed in while the account's other sessions end). When the account
// already has a password, `current` must match it.
std::optional<SignInRefusal> change_password(store::Database& db, std::int64_t customer_id,
                                             std::string_view session_token,
                                             std::string_view new_password,
                                             std::optional<std::string_view> current,
                                             std::int64_t now);

}  // namespace lumora::shop
