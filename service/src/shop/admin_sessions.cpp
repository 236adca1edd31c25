/*
 * Issues, looks up and ends staff sessions, storing only token_digest of each bearer token, so the
 * raw token appears only in what create_admin_session returns. admin_for_authorization takes the
 * token out of an Authorization value and runs admin_for_token inside the store. Revoking deletes
 * one row by digest; ending deletes every row of an account.
 */
#include "shop/admin_sessions.hpp"

#include "shop/customers.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

// Longer than any token of ours; anything longer is refused before hashing.
constexpr std::size_t kMaxTokenChars = 256;

}  // namespace

std::string create_admin_session(store::Database& db, std::int64_t admin_id, std::int64_t now) {
    std::string token = new_session_token();
    // Expired sessions of anyone are of no use; they go when new ones come.
    db.prepare("DELETE FROM admin_sessions WHERE expires_at <= ?1").bind_int(1, now).run();
    db.prepare(
          "INSERT INTO admin_sessions (token_sha256, admin_id, created_at, expires_at)"
          " VALUES (?1, ?2, ?3, ?4)")
        .bind_text(1, token_digest(token))
        .bind_int(2, admin_id)
        .bind_int(3, now)
        .bind_int(4, now + kAdminSessionLifetimeMs)
        .run();
    return token;
}

std::optional<Admin> admin_for_token(store::Database& db, std::string_view token,
                                     std::int64_t now) {
    // Empty or overlong tokens return nothing before any hashing or query.
    if (token.empty() || token.size() > kMaxTokenChars) {
        return std::nullopt;
    }
    // A session counts only while expires_at is strictly later than now and its account has
    // disabled = 0, so disabling an account stops its tokens even though their rows remain.
    store::Statement query = db.prepare(
        "SELECT a.id, a.email FROM admin_sessions s JOIN admin_accounts a ON a.id = s.admin_id"
        " WHERE s.token_sha256 = ?1 AND s.expires_at > ?2 AND a.disabled = 0");
    query.bind_text(1, token_digest(token)).bind_int(2, now);
    if (!query.step()) {
        return std::nullopt;
    }
    return Admin{query.column_int(0), query.column_text(1)};
}

std::optional<Admin> admin_for_authorization(store::Store& store,
                                             std::optional<std::string_view> authorization,
                                             std::int64_t now) {
    // A missing field and a field from which bearer_token extracts nothing both end as nullopt,
    // without touching the store.
    const std::optional<std::string_view> token =
        authorization ? util::bearer_token(util::trimmed(*authorization)) : std::nullopt;
    if (!token) {
        return std::nullopt;
    }
    return store.with([&](store::Database& db) { return admin_for_token(db, *token, now); });
}

bool revoke_admin_session(store::Database& db, std::string_view token) {
    if (token.empty() || token.size() > kMaxTokenChars) {
        return false;
    }
    db.prepare("DELETE FROM admin_sessions WHERE token_sha256 = ?1")
        .bind_text(1, token_digest(token))
        .run();
    // changes() counts the rows this delete removed, so an unknown or already revoked token gives
    // false.
    return db.changes() > 0;
}

void end_admin_sessions(store::Database& db, std::int64_t admin_id) {
    db.prepare("DELETE FROM admin_sessions WHERE admin_id = ?1").bind_int(1, admin_id).run();
}

}  // namespace lumora::shop
