// The tables behind the customer-service chat and uploaded pictures.
//
// A chat session's id is the only thing that lets a page read and write its
// conversation, so it is random (see support_sessions.hpp) and never logged.
// Times are milliseconds since the epoch.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kSupportSchemaSql =
    // answered_until_id is the newest user message the assistant has taken
    // up; moving it is how one reply claims a question (see
    // claim_unanswered). failed_verifications brakes guessing order numbers
    // and codes per session.
    "CREATE TABLE support_sessions ("
    " id TEXT PRIMARY KEY,"
    " email TEXT COLLATE NOCASE,"
    " email_verified INTEGER NOT NULL DEFAULT 0,"
    " status TEXT NOT NULL DEFAULT 'ai'"
    "  CHECK (status IN ('ai', 'waiting_human', 'human', 'closed')),"
    " locale TEXT NOT NULL DEFAULT 'zh',"
    " page_context TEXT,"
    " created_at INTEGER NOT NULL,"
    " last_active_at INTEGER NOT NULL,"
    " agent_read_until_id INTEGER,"
    " answered_until_id INTEGER NOT NULL DEFAULT 0,"
    " failed_verifications INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX support_sessions_by_email ON support_sessions(email, created_at);"
    "CREATE INDEX support_sessions_by_activity ON support_sessions(last_active_at);"
    // AUTOINCREMENT: the page remembers the highest id it has seen, so an id
    // must never come back, not even after the newest message is deleted.
    "CREATE TABLE support_messages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " session_id TEXT NOT NULL REFERENCES support_sessions(id) ON DELETE CASCADE,"
    " role TEXT NOT NULL CHECK (role IN ('user', 'assistant', 'agent', 'system')),"
    " content TEXT NOT NULL,"
    " image_url TEXT,"
    " agent_name TEXT,"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX support_messages_by_session ON support_messages(session_id, id);"
    // The questions the widget offers and the assistant answers from. The
    // English texts are optional: the Chinese ones stand in for them.
    "CREATE TABLE support_faqs ("
    " id INTEGER PRIMARY KEY,"
    " category TEXT,"
    " question_zh TEXT NOT NULL,"
    " answer_zh TEXT NOT NULL,"
    " question_en TEXT,"
    " answer_en TEXT,"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1);"
    "CREATE INDEX support_faqs_by_order ON support_faqs(enabled, sort_order, id);"
    // Pictures people upload, under a random name the service makes. `owner`
    // says what a picture belongs to ("support:<session id>"), so that one
    // chat cannot post another's pictures.
    "CREATE TABLE uploads ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " mime TEXT NOT NULL,"
    " bytes BLOB NOT NULL,"
    " size INTEGER NOT NULL,"
    " owner TEXT NOT NULL,"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX uploads_by_owner ON uploads(owner);"
    // Chat verification codes join the sign-in and reset codes. SQLite
    // cannot change a CHECK in place, so the table is rebuilt with its rows.
    "CREATE TABLE login_codes_next ("
    " id INTEGER PRIMARY KEY,"
    " email TEXT NOT NULL COLLATE NOCASE,"
    " purpose TEXT NOT NULL CHECK (purpose IN ('login', 'reset', 'chat')),"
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
