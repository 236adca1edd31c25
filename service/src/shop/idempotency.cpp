/*
 * Validates idempotency keys and keeps the fingerprint, status and body of the first answer under
 * each scope and key. A caller looks up kept_answer first. When a row exists, replay hands back
 * that answer, or a 422 if the fingerprint differs. Otherwise the caller does the work, and
 * keep_answer writes the row inside the same transaction.
 */
#include "shop/idempotency.hpp"

namespace lumora::shop {

bool is_idempotency_key(std::string_view key) {
    if (key.empty() || key.size() > kMaxIdempotencyKeyChars) {
        return false;
    }
    for (const char c : key) {
        // Only '!' through '~' pass, so a space, a control character or any byte of a multi-byte
        // UTF-8 character rejects the whole key.
        if (c < '!' || c > '~') {
            return false;
        }
    }
    return true;
}

PlainAnswer replay(const KeptAnswer& kept, std::string_view fingerprint) {
    if (kept.fingerprint != fingerprint) {
        return {422, {{"error", "该请求编号已用于另一笔订单，请刷新页面后重试"}}};
    }
    return {kept.status, nlohmann::json::parse(kept.body)};
}

std::optional<KeptAnswer> kept_answer(store::Database& db, std::string_view scope,
                                      std::string_view key) {
    store::Statement query = db.prepare(
        "SELECT fingerprint, status, body FROM idempotency_keys WHERE scope = ?1 AND key = ?2");
    query.bind_text(1, scope).bind_text(2, key);
    if (!query.step()) {
        return std::nullopt;
    }
    return KeptAnswer{query.column_text(0), static_cast<int>(query.column_int(1)),
                      query.column_text(2)};
}

void keep_answer(store::Database& db, std::string_view scope, std::string_view key,
                 const KeptAnswer& answer, std::int64_t now) {
    db.prepare(
          "INSERT INTO idempotency_keys (scope, key, fingerprint, status, body, created_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind_text(1, scope)
        .bind_text(2, key)
        .bind_text(3, answer.fingerprint)
        .bind_int(4, answer.status)
        .bind_text(5, answer.body)
        .bind_int(6, now)
        .run();
}

}  // namespace lumora::shop
