/*
 * Stores and checks one-time mailed codes and counts password failures, always through the
 * caller's database handle. issue_code rate-limits by the newest code for the address, prunes
 * long-expired rows, retires unused codes of the same purpose, and stores only a salt and a digest
 * of the new code. check_code then tests a guess against the newest unused code of that purpose.
 * Password failures are one auth_failures row each: record_password_failure adds them,
 * password_lockout_ms reads them and clear_password_failures removes them for one scope.
 */
#include "shop/login_codes.hpp"

#include <openssl/crypto.h>

#include <optional>

#include "shop/customers.hpp"
#include "shop/orders_random.hpp"

namespace lumora::shop {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kSaltChars = 32;
// Spent codes are of no use after this; they are pruned when new ones go out.
constexpr std::int64_t kCodeKeepMs = std::int64_t{24} * 60 * 60 * 1000;

// The stored purpose text keeps codes of different purposes apart; the return after the switch
// covers values outside the enum.
std::string_view purpose_name(CodePurpose purpose) {
    switch (purpose) {
        case CodePurpose::Login:
            return "login";
        case CodePurpose::Reset:
            return "reset";
        case CodePurpose::Chat:
            return "chat";
        case CodePurpose::Admin:
            return "admin";
    }
    return "login";
}

std::string_view scope_name(LockoutScope scope) {
    return scope == LockoutScope::Admin ? "admin" : "customer";
}

// The salt goes in front, joined by a colon, so the same six digits give different digests in
// different rows.
std::string code_digest(std::string_view salt, std::string_view code) {
    std::string salted(salt);
    salted += ':';
    salted += code;
    return token_digest(salted);
}

// Lengths are compared first; CRYPTO_memcmp's running time then does not depend on where the bytes
// differ.
bool same_text(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::variant<std::string, ResendTooSoon> issue_code(store::Database& db, std::string_view email,
                                                    CodePurpose purpose, std::int64_t now) {
    // Once a minute per address whatever the purpose, so nobody can fill a
    // mailbox by alternating sign-in and reset requests.
    store::Statement last = db.prepare("SELECT MAX(created_at) FROM login_codes WHERE email = ?1");
    last.bind_text(1, email);
    // The limit counts the last code of any purpose. For example, a last code at 1,000,000 ms with
    // now at 1,030,000 gives next_allowed 1,060,000 and a wait of 30,000 ms.
    if (last.step() && !last.column_is_null(0)) {
        const std::int64_t next_allowed = last.column_int(0) + kCodeResendMs;
        if (next_allowed > now) {
            return ResendTooSoon{next_allowed - now};
        }
    }
    // Drops codes that expired more than a day before now.
    db.prepare("DELETE FROM login_codes WHERE expires_at < ?1")
        .bind_int(1, now - kCodeKeepMs)
        .run();
    // Marks earlier unused codes of this purpose as used, so only the new one can be accepted;
    // codes of other purposes are left alone.
    db.prepare(
          "UPDATE login_codes SET used_at = ?3"
          " WHERE email = ?1 AND purpose = ?2 AND used_at IS NULL")
        .bind_text(1, email)
        .bind_text(2, purpose_name(purpose))
        .bind_int(3, now)
        .run();
    // The plain code goes back to the caller for mailing and is never written to the store.
    std::string code = random_text(kDigits, kCodeDigits);
    const std::string salt = random_text(kHexDigits, kSaltChars);
    db.prepare(
          "INSERT INTO login_codes (email, purpose, code_salt, code_sha256, created_at,"
          " expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind_text(1, email)
        .bind_text(2, purpose_name(purpose))
        .bind_text(3, salt)
        .bind_text(4, code_digest(salt, code))
        .bind_int(5, now)
        .bind_int(6, now + kCodeLifetimeMs)
        .run();
    return code;
}

CodeCheck check_code(store::Database& db, std::string_view email, CodePurpose purpose,
                     std::string_view code, std::int64_t now) {
    store::Statement live = db.prepare(
        "SELECT id, code_salt, code_sha256, attempts, expires_at FROM login_codes"
        " WHERE email = ?1 AND purpose = ?2 AND used_at IS NULL ORDER BY id DESC LIMIT 1");
    live.bind_text(1, email).bind_text(2, purpose_name(purpose));
    // Only the newest unused code is considered. One whose expires_at is at or before now counts
    // as Missing, the same as no code at all.
    if (!live.step() || live.column_int(4) <= now) {
        return CodeCheck::Missing;
    }
    const std::int64_t id = live.column_int(0);
    const std::int64_t attempts = live.column_int(3);
    // At the limit the guess is refused without being compared, so a right code after five wrong
    // ones is still rejected.
    if (attempts >= kMaxCodeAttempts) {
        return CodeCheck::Exhausted;
    }
    if (same_text(code_digest(live.column_text(1), code), live.column_text(2))) {
        db.prepare("UPDATE login_codes SET used_at = ?2 WHERE id = ?1")
            .bind_int(1, id)
            .bind_int(2, now)
            .run();
        return CodeCheck::Accepted;
    }
    // A wrong guess is counted in the row. With attempts at 4, this guess makes 5, so the answer
    // is Exhausted rather than Wrong.
    db.prepare("UPDATE login_codes SET attempts = attempts + 1 WHERE id = ?1")
        .bind_int(1, id)
        .run();
    return attempts + 1 >= kMaxCodeAttempts ? CodeCheck::Exhausted : CodeCheck::Wrong;
}

std::int64_t password_lockout_ms(store::Database& db, std::string_view email, std::int64_t now,
                                 LockoutScope scope) {
    // Reads at most kMaxPasswordFailures failures inside the window, newest first, so the last row
    // read is the oldest of them.
    store::Statement recent = db.prepare(
        "SELECT at FROM auth_failures WHERE scope = ?4 AND email = ?1 AND at > ?2"
        " ORDER BY at DESC LIMIT ?3");
    recent.bind_text(1, email)
        .bind_int(2, now - kPasswordFailureWindowMs)
        .bind_int(3, kMaxPasswordFailures)
        .bind_text(4, scope_name(scope));
    int count = 0;
    std::int64_t oldest = now;
    while (recent.step()) {
        ++count;
        oldest = recent.column_int(0);
    }
    // With the window at 300,000 ms and now at 1,000,000, five failures whose oldest is at 800,000
    // give 800,000 + 300,000 - 1,000,000 = 100,000 ms to wait. Four failures give 0.
    if (count < kMaxPasswordFailures) {
        return 0;
    }
    return oldest + kPasswordFailureWindowMs - now;
}

void record_password_failure(store::Database& db, std::string_view email, std::int64_t now,
                             LockoutScope scope) {
    // The prune covers every address and both scopes, removing rows already outside the window
    // before the new failure goes in.
    db.prepare("DELETE FROM auth_failures WHERE at <= ?1")
        .bind_int(1, now - kPasswordFailureWindowMs)
        .run();
    db.prepare("INSERT INTO auth_failures (email, at, scope) VALUES (?1, ?2, ?3)")
        .bind_text(1, email)
        .bind_int(2, now)
        .bind_text(3, scope_name(scope))
        .run();
}

// Only this scope's failures for the address go; the other scope's count stays.
void clear_password_failures(store::Database& db, std::string_view email, LockoutScope scope) {
    db.prepare("DELETE FROM auth_failures WHERE scope = ?2 AND email = ?1")
        .bind_text(1, email)
        .bind_text(2, scope_name(scope))
        .run();
}

}  // namespace lumora::shop
