// The tables behind staff sign-in: accounts, sessions and the hand-offs that
// carry a sign-in from a browser window back to the console.
//
// As for customers, nothing here can be used as it stands: passwords are
// salted scrypt, session tokens and hand-off states are kept as SHA-256
// digests. Times are milliseconds since the epoch.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kAdminSchemaSql =
    // There are no roles: every account that is not disabled sees the whole
    // console. Accounts are made from the command line, never by a request.
    "CREATE TABLE admin_accounts ("
    " id INTEGER PRIMARY KEY,"
    " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " password_hash TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " disabled INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE admin_sessions ("
    " token_sha256 TEXT PRIMARY KEY,"
    " admin_id INTEGER NOT NULL REFERENCES admin_accounts(id) ON DELETE CASCADE,"
    " created_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX admin_sessions_by_admin ON admin_sessions(admin_id);"
    // An approved hand-off waits here until the console that started it
    // fetches its session. A row stays after it is taken (taken_at), so a
    // state can never be approved a second time.
    "CREATE TABLE admin_handoffs ("
    " state_sha256 TEXT PRIMARY KEY,"
    " admin_id INTEGER NOT NULL REFERENCES admin_accounts(id) ON DELETE CASCADE,"
    " created_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL,"
    " taken_at INTEGER) WITHOUT ROWID;"
    "CREATE INDEX admin_handoffs_by_expiry ON admin_handoffs(expires_at);"
    // Staff and customers count failed passwords apart: guessing at one kind
    // of account must not lock the other out.
    "ALTER TABLE auth_failures ADD COLUMN scope TEXT NOT NULL DEFAULT 'customer'"
    " CHECK (scope IN ('customer', 'admin'));"
    "DROP INDEX auth_failures_by_email;"
    "CREATE INDEX auth_failures_by_key ON auth_failures(scope, email, at);"
    // Staff sign-in codes join the others; SQLite cannot change a CHECK in
    // place, so the table is rebuilt with its rows.
    "CREATE TABLE login_codes_next ("
    " id INTEGER PRIMARY KEY,"
    " email TEXT NOT NULL COLLATE NOCASE,"
    " purpose TEXT NOT NULL CHECK (purpose IN ('login', 'reset', 'chat', 'admin')),"
    " code_salt TEXT NOT NULL,"
    " code_sha256 TEXT NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " created_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL,"
    " used_at INTEGER);"
    "INSERT INTO login_codes_next (id, email, purpose, code_salt, code_sha256, attempts,"
    " created_at, expires_at, used_at)"
    " SELECT id, email, purpose, code_salt, code_sha256, attempts, created_at, expires_at,"
    " used_at FROM login_codes;"
    "DROP TABLE login_codes;"
    "ALTER TABLE login_codes_next RENAME TO login_codes;"
    "CREATE INDEX login_codes_by_email ON login_codes(email, purpose, id)";

}  // namespace lumora::shop
