/*
 * Stores and reads chat sessions and their messages in support_sessions and support_messages. Each
 * function prepares its own statement on the connection it is given; grouping several calls into
 * one transaction is left to the callers. read_session turns a row selected with kSessionColumns
 * into a SupportSession, and find_support_session, live_support_session and
 * support_sessions_for_email all share it. claim_unanswered moves answered_until_id with a
 * compare-and-set, so only one reply claims each batch of new user questions.
 */
#include "shop/support_sessions.hpp"

#include "shop/orders_random.hpp"

namespace lumora::shop {
namespace {

// The 36 characters a random session id is drawn from, kSupportSessionIdChars at a time.
constexpr std::string_view kSessionIdAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

// The column order here must match the indices read_session uses, 0 to 10.
constexpr std::string_view kSessionColumns =
    "SELECT id, email, email_verified, status, locale, page_context, created_at,"
    " last_active_at, agent_read_until_id, answered_until_id, failed_verifications"
    " FROM support_sessions";

std::optional<std::string> optional_text(const store::Statement& row, int column) {
    return row.column_is_null(column) ? std::nullopt
                                      : std::optional<std::string>(row.column_text(column));
}

SupportSession read_session(const store::Statement& row) {
    SupportSession session;
    session.id = row.column_text(0);
    session.email = optional_text(row, 1);
    session.email_verified = row.column_int(2) != 0;
    session.status = row.column_text(3);
    session.locale = row.column_text(4);
    session.page_context = optional_text(row, 5);
    session.created_at = row.column_int(6);
    session.last_active_at = row.column_int(7);
    // A null agent read position leaves the optional empty.
    if (!row.column_is_null(8)) {
        session.agent_read_until_id = row.column_int(8);
    }
    session.answered_until_id = row.column_int(9);
    session.failed_verifications = static_cast<int>(row.column_int(10));
    return session;
}

void bind_optional(store::Statement& statement, int index, const std::optional<std::string>& text) {
    if (text) {
        statement.bind_text(index, *text);
    } else {
        statement.bind_null(index);
    }
}

bool session_taken(store::Database& db, std::string_view id) {
    store::Statement query = db.prepare("SELECT 1 FROM support_sessions WHERE id = ?1");
    query.bind_text(1, id);
    return query.step();
}

}  // namespace

SupportSession open_support_session(store::Database& db, const NewSupportSession& fresh,
                                    std::int64_t now) {
    // A fresh id is drawn until it is unused; the check and the insert below run on the same
    // connection.
    std::string id = random_text(kSessionIdAlphabet, kSupportSessionIdChars);
    while (session_taken(db, id)) {
        id = random_text(kSessionIdAlphabet, kSupportSessionIdChars);
    }
    // created_at and last_active_at are both bound to ?5, so a new session starts with the two
    // equal to now.
    store::Statement insert = db.prepare(
        "INSERT INTO support_sessions (id, email, locale, page_context, created_at,"
        " last_active_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
    insert.bind_text(1, id);
    bind_optional(insert, 2, fresh.email);
    insert.bind_text(3, fresh.locale);
    bind_optional(insert, 4, fresh.page_context);
    insert.bind_int(5, now);
    insert.run();
    // The result is built from the inputs and the schema's defaults (not verified,
    // answered_until_id 0, no failed tries) rather than read back from the row.
    SupportSession session;
    session.id = std::move(id);
    session.email = fresh.email;
    session.status = kStatusAi;
    session.locale = fresh.locale;
    session.page_context = fresh.page_context;
    session.created_at = now;
    session.last_active_at = now;
    return session;
}

std::optional<SupportSession> find_support_session(store::Database& db, std::string_view id) {
    store::Statement query = db.prepare(std::string(kSessionColumns) + " WHERE id = ?1");
    query.bind_text(1, id);
    if (!query.step()) {
        return std::nullopt;
    }
    return read_session(query);
}

std::optional<SupportSession> live_support_session(store::Database& db, std::string_view id) {
    std::optional<SupportSession> session = find_support_session(db, id);
    // A closed session is reported as missing, the same as an unknown one.
    if (session && session->closed()) {
        return std::nullopt;
    }
    return session;
}

std::vector<SupportSession> support_sessions_for_email(store::Database& db, std::string_view email,
                                                       int limit) {
    // An empty address lists sessions of every address. Newest first, with rowid breaking ties
    // between equal created_at values.
    store::Statement query =
        db.prepare(std::string(kSessionColumns) +
                   " WHERE ?1 = '' OR email = ?1 ORDER BY created_at DESC, rowid DESC LIMIT ?2");
    query.bind_text(1, email).bind_int(2, limit);
    std::vector<SupportSession> sessions;
    while (query.step()) {
        sessions.push_back(read_session(query));
    }
    return sessions;
}

void refresh_support_session(store::Database& db, std::string_view id, std::string_view locale,
                             const std::optional<std::string>& page_context, std::int64_t now) {
    // COALESCE keeps the stored page context when none is passed; the locale is always replaced.
    store::Statement update = db.prepare(
        "UPDATE support_sessions SET locale = ?2, page_context = COALESCE(?3, page_context),"
        " last_active_at = ?4 WHERE id = ?1");
    update.bind_text(1, id).bind_text(2, locale);
    bind_optional(update, 3, page_context);
    update.bind_int(4, now).run();
}

void touch_support_session(store::Database& db, std::string_view id, std::int64_t now) {
    db.prepare("UPDATE support_sessions SET last_active_at = ?2 WHERE id = ?1")
        .bind_text(1, id)
        .bind_int(2, now)
        .run();
}

// The address and its verified flag are written together, so setting a new address with false also
// clears any earlier verification.
void set_support_email(store::Database& db, std::string_view id, std::string_view email,
                       bool verified) {
    db.prepare("UPDATE support_sessions SET email = ?2, email_verified = ?3 WHERE id = ?1")
        .bind_text(1, id)
        .bind_text(2, email)
        .bind_int(3, verified ? 1 : 0)
        .run();
}

void set_support_status(store::Database& db, std::string_view id, std::string_view status) {
    db.prepare("UPDATE support_sessions SET status = ?2 WHERE id = ?1")
        .bind_text(1, id)
        .bind_text(2, status)
        .run();
}

// Returns false for an unknown or already closed session, so closing twice adds no second notice.
// Any locale other than "zh" gets the English text.
bool close_support_session(store::Database& db, std::string_view id, std::int64_t now) {
    const std::optional<SupportSession> session = live_support_session(db, id);
    if (!session) {
        return false;
    }
    set_support_status(db, id, kStatusClosed);
    SupportMessage notice;
    notice.role = "system";
    notice.content = session->locale == "zh" ? "本次会话已结束，有新问题可以随时再来咨询。"
                                             : "This chat has ended. Write again any time.";
    append_support_message(db, id, notice, now);
    touch_support_session(db, id, now);
    return true;
}

void set_agent_read_until(store::Database& db, std::string_view id, std::int64_t message_id) {
    db.prepare("UPDATE support_sessions SET agent_read_until_id = ?2 WHERE id = ?1")
        .bind_text(1, id)
        .bind_int(2, message_id)
        .run();
}

void count_failed_verification(store::Database& db, std::string_view id) {
    db.prepare(
          "UPDATE support_sessions SET failed_verifications = failed_verifications + 1"
          " WHERE id = ?1")
        .bind_text(1, id)
        .run();
}

std::int64_t append_support_message(store::Database& db, std::string_view session_id,
                                    const SupportMessage& message, std::int64_t now) {
    store::Statement insert = db.prepare(
        "INSERT INTO support_messages (session_id, role, content, image_url, agent_name,"
        " created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind_text(1, session_id).bind_text(2, message.role).bind_text(3, message.content);
    bind_optional(insert, 4, message.image_url);
    bind_optional(insert, 5, message.agent_name);
    insert.bind_int(6, now).run();
    // The new message's id, read from the connection right after the insert.
    return db.last_insert_rowid();
}

std::vector<SupportMessage> support_messages(store::Database& db, std::string_view session_id) {
    store::Statement query = db.prepare(
        "SELECT id, role, content, image_url, agent_name, created_at FROM support_messages"
        " WHERE session_id = ?1 ORDER BY id");
    query.bind_text(1, session_id);
    std::vector<SupportMessage> messages;
    while (query.step()) {
        messages.push_back(SupportMessage{query.column_int(0), query.column_text(1),
                                          query.column_text(2), optional_text(query, 3),
                                          optional_text(query, 4), query.column_int(5)});
    }
    return messages;
}

// 0 when the session has no user message, which matches the default of answered_until_id.
std::int64_t latest_user_message_id(store::Database& db, std::string_view session_id) {
    store::Statement query = db.prepare(
        "SELECT COALESCE(MAX(id), 0) FROM support_messages WHERE session_id = ?1"
        " AND role = 'user'");
    query.bind_text(1, session_id);
    // An aggregate query always yields exactly one row, so step needs no check here.
    query.step();
    return query.column_int(0);
}

std::optional<ClaimedQuestion> claim_unanswered(store::Database& db,
                                                const SupportSession& session) {
    store::Statement query = db.prepare(
        "SELECT id, content FROM support_messages WHERE session_id = ?1 AND role = 'user'"
        " AND id > ?2 ORDER BY id");
    query.bind_text(1, session.id).bind_int(2, session.answered_until_id);
    ClaimedQuestion claimed;
    // up_to_id ends at the highest new id, and empty texts (picture-only messages) are claimed but
    // not joined. Example: with answered_until_id 4 and new messages 5 "hi", 6 "" and 7 "price?",
    // the text is "hi\nprice?" and up_to_id is 7.
    while (query.step()) {
        claimed.up_to_id = query.column_int(0);
        const std::string content = query.column_text(1);
        if (!content.empty()) {
            claimed.text += claimed.text.empty() ? content : "\n" + content;
        }
    }
    // No user message newer than answered_until_id means there is nothing to claim.
    if (claimed.up_to_id == 0) {
        return std::nullopt;
    }
    // The update matches only while answered_until_id still holds the value this session copy
    // read. If another caller moved it first, no row changes and this claim returns nothing, so a
    // question is never answered twice.
    db.prepare(
          "UPDATE support_sessions SET answered_until_id = ?3"
          " WHERE id = ?1 AND answered_until_id = ?2")
        .bind_text(1, session.id)
        .bind_int(2, session.answered_until_id)
        .bind_int(3, claimed.up_to_id)
        .run();
    if (db.changes() != 1) {
        return std::nullopt;
    }
    return claimed;
}

}  // namespace lumora::shop
