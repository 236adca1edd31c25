// Customer passwords: the rules a new one must meet, and how it is kept.
//
// The store holds "scrypt$N$r$p$<salt hex>$<key hex>": a fresh random salt
// per password and the cost parameters beside the derived key, so the cost
// can be raised later without breaking the passwords already stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::shop {

inline constexpr std::size_t kMinPasswordChars = 8;
// scrypt reads every byte; a cap keeps one request from costing much more
// than another.
inline constexpr std::size_t kMaxPasswordBytes = 128;

enum class PasswordRuleProblem { TooShort, TooLong };

// Length in characters (code points) and in bytes.
std::optional<PasswordRuleProblem> check_password_rules(std::string_view password);

// The stored text for a password. Throws std::runtime_error when OpenSSL
// cannot make random bytes or run scrypt.
std::string hash_password(std::string_view password);

// A password made up by the service (for an account it creates), shown to
// a person once: `length` letters and digits nobody misreads when copying
// from a terminal. Throws std::runtime_error when no random bytes can be had.
std::string generate_password(std::size_t length);

// Whether the password matches the stored text, comparing in constant time.
// Malformed stored text (or parameters far beyond what this service writes)
// never matches.
bool verify_password(std::string_view password, std::string_view stored);

// Spends the same work as checking a real password, so that an address
// without an account cannot be told apart by how long the answer takes.
void verify_password_decoy(std::string_view password);

}  // namespace lumora::shop
