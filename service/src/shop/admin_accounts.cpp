/*
 * Reads and writes the admin_accounts table. The lookups only ever see enabled accounts. The two
 * writes give an account a new generated password or flip its disabled flag, and each runs in its
 * own transaction that also ends the account's sessions. seed_demo_admin builds on set_up_admin,
 * calling it only when the table has no rows at all.
 */
#include "shop/admin_accounts.hpp"

#include "shop/admin_sessions.hpp"
#include "shop/passwords.hpp"

namespace lumora::shop {

std::optional<Admin> find_admin_by_email(store::Database& db, std::string_view email) {
    // The disabled = 0 filter makes a disabled account look the same as an unknown one, so callers
    // need no separate check; the address match is exact.
    store::Statement query =
        db.prepare("SELECT id, email FROM admin_accounts WHERE email = ?1 AND disabled = 0");
    query.bind_text(1, email);
    if (!query.step()) {
        return std::nullopt;
    }
    return Admin{query.column_int(0), query.column_text(1)};
}

std::optional<std::string> admin_password(store::Database& db, std::int64_t admin_id) {
    store::Statement query =
        db.prepare("SELECT password_hash FROM admin_accounts WHERE id = ?1 AND disabled = 0");
    query.bind_int(1, admin_id);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.column_text(0);
}

std::vector<Admin> active_admins(store::Database& db) {
    store::Statement query =
        db.prepare("SELECT id, email FROM admin_accounts WHERE disabled = 0 ORDER BY email");
    std::vector<Admin> admins;
    while (query.step()) {
        admins.push_back({query.column_int(0), query.column_text(1)});
    }
    return admins;
}

AdminCredentials set_up_admin(store::Database& db, std::string_view email, std::int64_t now) {
    AdminCredentials credentials{std::string(email), generate_password(kAdminPasswordLength)};
    // Hashed before the transaction opens: scrypt is slow, and the write
    // lock should be held for the writes alone.
    const std::string stored = hash_password(credentials.password);
    store::Transaction tx(db);
    // On a conflict the upsert changes only the hash and the flag, so an existing account keeps
    // its id and created_at across a password reset.
    db.prepare(
          "INSERT INTO admin_accounts (email, password_hash, created_at) VALUES (?1, ?2, ?3)"
          " ON CONFLICT(email) DO UPDATE SET password_hash = excluded.password_hash,"
          " disabled = 0")
        .bind_text(1, email)
        .bind_text(2, stored)
        .bind_int(3, now)
        .run();
    // Read back inside the same transaction to learn the id, whether the row was inserted or
    // updated, and the address in its stored form.
    const std::optional<Admin> admin = find_admin_by_email(db, email);
    if (!admin) {
        throw store::StoreError("staff account vanished right after it was written");
    }
    // Done before the commit, so the new password and the end of the old sessions become visible
    // together.
    end_admin_sessions(db, admin->id);
    credentials.email = admin->email;
    tx.commit();
    return credentials;
}

bool set_admin_disabled(store::Database& db, std::string_view email, bool disabled) {
    store::Transaction tx(db);
    db.prepare("UPDATE admin_accounts SET disabled = ?2 WHERE email = ?1")
        .bind_text(1, email)
        .bind_int(2, disabled ? 1 : 0)
        .run();
    // changes() counts the rows the UPDATE matched, so disabling an account that is already
    // disabled still counts as found; only an unknown address returns false.
    if (db.changes() == 0) {
        return false;
    }
    // Sessions are checked against the flag as well; removing them keeps a
    // later re-enabling from bringing them back.
    if (disabled) {
        db.prepare(
              "DELETE FROM admin_sessions WHERE admin_id IN"
              " (SELECT id FROM admin_accounts WHERE email = ?1)")
            .bind_text(1, email)
            .run();
    }
    tx.commit();
    return true;
}

std::optional<AdminCredentials> seed_demo_admin(store::Store& store, std::int64_t now) {
    return store.with([now](store::Database& db) -> std::optional<AdminCredentials> {
        // Disabled accounts count too, so a demo store whose only admin was disabled is not seeded
        // again.
        store::Statement count = db.prepare("SELECT COUNT(*) FROM admin_accounts");
        count.step();
        if (count.column_int(0) > 0) {
            return std::nullopt;
        }
        // set_up_admin opens its own transaction on the same Database after the count has been
        // read.
        return set_up_admin(db, kDemoAdminEmail, now);
    });
}

}  // namespace lumora::shop
