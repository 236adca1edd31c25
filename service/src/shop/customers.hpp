// Customers and their sign-in sessions in the store.
//
// A session token is 256 random bits handed to the page once as 64 lowercase
// hexadecimal characters. The store keeps only its SHA-256, so a token is
// checked by hashing what the page sends and looking that digest up; the
// token itself is never stored or logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kSessionLifetimeMs = std::int64_t{30} * 24 * 60 * 60 * 1000;
inline constexpr std::size_t kMaxEmailLength = 254;

struct Customer {
    std::int64_t id = 0;
    std::string email;
    std::int64_t balance_cents = 0;  // US cents
    bool email_verified = false;
    bool has_password = false;
};

// Milliseconds since the epoch, the unit of every stored time.
std::int64_t now_ms();

// Lower-cased (ASCII letters only; the rest is kept as typed) and trimmed of
// surrounding whitespace.
std::string normalize_email(std::string_view email);

// A single "@" between a non-empty local part and a dotted domain, at most
// 254 bytes, and nothing that could not be part of an address (whitespace,
// control characters, quotes, angle brackets). Deliverability is the mail
// system's concern.
bool is_plausible_email(std::string_view email);

std::optional<Customer> find_customer(store::Database& db, std::int64_t id);
std::optional<Customer> find_customer_by_email(store::Database& db, std::string_view email);

// The customer with this address, created (unverified, no password, zero
// balance) when there is none. The address must already be normalised and
// plausible.
Customer ensure_customer(store::Database& db, std::string_view email, std::int64_t now);

// SHA-256 of the token as 64 lowercase hexadecimal characters.
std::string token_digest(std::string_view token);

// 256 fresh random bits as 64 lowercase hexadecimal characters: a session
// token for any kind of account. Throws std::runtime_error when no random
// bytes can be had.
std::string new_session_token();

// Opens a session for the customer that lasts kSessionLifetimeMs from now and
// returns its token (64 lowercase hexadecimal characters). Throws
// std::runtime_error when no random bytes can be had.
std::string create_session(store::Database& db, std::int64_t customer_id, std::int64_t now);

// The customer a token belongs to; nothing for an unknown or expired token.
std::optional<Customer> customer_for_token(store::Database& db, std::string_view token,
                                           std::int64_t now);

// Ends the session with this token; false when there was none.
bool delete_session(store::Database& db, std::string_view token);

// Ends every session of the customer except the one with `keep` (all of
// them when `keep` is empty) and answers how many ended.
int end_other_sessions(store::Database& db, std::int64_t customer_id, std::string_view keep);

// The customer's stored password text (see passwords.hpp), if one is set.
std::optional<std::string> stored_password(store::Database& db, std::int64_t customer_id);
void store_password(store::Database& db, std::int64_t customer_id, std::string_view stored);

// Receiving a mailed code proves the address.
void mark_email_verified(store::Database& db, std::int64_t customer_id);

}  // namespace lumora::shop
