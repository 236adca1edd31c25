/*
 * Implements customer records and sign-in sessions on the store. It provides email trimming and a
 * shape check, lookups that share one column list and one row reader, and creation that tolerates
 * an existing address. Sessions are keyed by the SHA-256 of a random token. The plain token leaves
 * create_session only as its return value; customer_for_token, delete_session and
 * end_other_sessions hash whatever they are given and match the digest. Password text and the
 * verified flag are written by plain single-column updates.
 */
#include "shop/customers.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

#include "util/text.hpp"

namespace lumora::shop {
namespace {

// 32 bytes give the 256-bit token, which is 64 hex characters once encoded.
constexpr std::size_t kTokenBytes = 32;
// The longest local part, before the @, that is_plausible_email accepts.
constexpr std::size_t kMaxLocalPart = 64;

// True for any control byte (below 0x20, or DEL) and for the characters listed in kForbidden.
// Bytes above 0x7F pass.
bool forbidden_in_address(unsigned char c) {
    static constexpr std::string_view kForbidden = " \"(),:;<>[\\]";
    return c < 0x20 || c == 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Space plus the bytes 0x09 to 0x0D: tab, newline, vertical tab, form feed and carriage return.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The column order must match the indices in read_customer. The last column turns the password
// hash into a 0 or 1 flag.
constexpr std::string_view kCustomerColumns =
    "SELECT id, email, balance_cents, email_verified, password_hash IS NOT NULL"
    " FROM customers";

Customer read_customer(const store::Statement& row) {
    return Customer{row.column_int(0), row.column_text(1), row.column_int(2),
                    row.column_int(3) != 0, row.column_int(4) != 0};
}

}  // namespace

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string normalize_email(std::string_view email) {
    while (!email.empty() && is_ascii_space(email.front())) {
        email.remove_prefix(1);
    }
    while (!email.empty() && is_ascii_space(email.back())) {
        email.remove_suffix(1);
    }
    std::string out(email);
    // Only A to Z are shifted. Every other byte, including the bytes of non-ASCII letters, is kept
    // as typed.
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

bool is_plausible_email(std::string_view email) {
    if (email.empty() || email.size() > kMaxEmailLength) {
        return false;
    }
    if (std::any_of(email.begin(), email.end(),
                    [](char c) { return forbidden_in_address(static_cast<unsigned char>(c)); })) {
        return false;
    }
    // Exactly one @ is allowed; a second one anywhere after the first fails.
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view local = email.substr(0, at);
    const std::string_view domain = email.substr(at + 1);
    if (local.empty() || local.size() > kMaxLocalPart) {
        return false;
    }
    const std::size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.' &&
           domain.find("..") == std::string_view::npos;
}

std::optional<Customer> find_customer(store::Database& db, std::int64_t id) {
    store::Statement query = db.prepare(std::string(kCustomerColumns) + " WHERE id = ?1");
    query.bind_int(1, id);
    if (!query.step()) {
        return std::nullopt;
    }
    return read_customer(query);
}

std::optional<Customer> find_customer_by_email(store::Database& db, std::string_view email) {
    store::Statement query = db.prepare(std::string(kCustomerColumns) + " WHERE email = ?1");
    query.bind_text(1, email);
    if (!query.step()) {
        return std::nullopt;
    }
    return read_customer(query);
}

Customer ensure_customer(store::Database& db, std::string_view email, std::int64_t now) {
    // ON CONFLICT DO NOTHING leaves an existing customer untouched, so the read that follows
    // returns either the new row or the old one.
    db.prepare(
          "INSERT INTO customers (email, created_at) VALUES (?1, ?2)"
          " ON CONFLICT(email) DO NOTHING")
        .bind_text(1, email)
        .bind_int(2, now)
        .run();
    std::optional<Customer> customer = find_customer_by_email(db, email);
    if (!customer) {
        throw store::StoreError("customer vanished right after it was written");
    }
    return *customer;
}

std::string token_digest(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // The buffer is EVP_MAX_MD_SIZE long, and length comes back as SHA-256's 32 bytes, which
    // become 64 hex characters.
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return util::hex_lower(digest.data(), length);
}

std::string new_session_token() {
    std::array<unsigned char, kTokenBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a session token");
    }
    return util::hex_lower(bytes.data(), bytes.size());
}

std::string create_session(store::Database& db, std::int64_t customer_id, std::int64_t now) {
    // Only the digest is written; the plain token exists only in the return value.
    std::string token = new_session_token();
    db.prepare(
          "INSERT INTO customer_sessions (token_sha256, customer_id, created_at, expires_at)"
          " VALUES (?1, ?2, ?3, ?4)")
        .bind_text(1, token_digest(token))
        .bind_int(2, customer_id)
        .bind_int(3, now)
        .bind_int(4, now + kSessionLifetimeMs)
        .run();
    return token;
}

std::optional<Customer> customer_for_token(store::Database& db, std::string_view token,
                                           std::int64_t now) {
    // The strict > means a session whose expires_at equals now is already rejected.
    store::Statement query = db.prepare(
        "SELECT c.id, c.email, c.balance_cents, c.email_verified, c.password_hash IS NOT NULL"
        " FROM customer_sessions s JOIN customers c ON c.id = s.customer_id"
        " WHERE s.token_sha256 = ?1 AND s.expires_at > ?2");
    query.bind_text(1, token_digest(token)).bind_int(2, now);
    if (!query.step()) {
        return std::nullopt;
    }
    return read_customer(query);
}

bool delete_session(store::Database& db, std::string_view token) {
    db.prepare("DELETE FROM customer_sessions WHERE token_sha256 = ?1")
        .bind_text(1, token_digest(token))
        .run();
    // changes() reflects the delete just run, so false means no session had this digest.
    return db.changes() > 0;
}

int end_other_sessions(store::Database& db, std::int64_t customer_id, std::string_view keep) {
    // IS NOT never yields NULL, so rows whose token_sha256 is NULL compare as different and are
    // ended too.
    db.prepare("DELETE FROM customer_sessions WHERE customer_id = ?1 AND token_sha256 IS NOT ?2")
        .bind_int(1, customer_id)
        .bind_text(2, keep.empty() ? std::string() : token_digest(keep))
        .run();
    return db.changes();
}

std::optional<std::string> stored_password(store::Database& db, std::int64_t customer_id) {
    store::Statement query = db.prepare("SELECT password_hash FROM customers WHERE id = ?1");
    query.bind_int(1, customer_id);
    // An unknown customer and a customer with no password both give nothing.
    if (!query.step() || query.column_is_null(0)) {
        return std::nullopt;
    }
    return query.column_text(0);
}

void store_password(store::Database& db, std::int64_t customer_id, std::string_view stored) {
    db.prepare("UPDATE customers SET password_hash = ?2 WHERE id = ?1")
        .bind_int(1, customer_id)
        .bind_text(2, stored)
        .run();
}

void mark_email_verified(store::Database& db, std::int64_t customer_id) {
    db.prepare("UPDATE customers SET email_verified = 1 WHERE id = ?1")
        .bind_int(1, customer_id)
        .run();
}

}  // namespace lumora::shop
