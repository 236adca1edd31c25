/*
 * Keeps outgoing mail as rows of the outbox table. enqueue_mail adds a row that is due at once,
 * and mail_due lists due rows, oldest first. After each send attempt, mail_sent deletes the row,
 * while mail_failed either pushes next_try_at later or deletes it. recent_mail lists rows for
 * display, and last_mail_id with discard_mail_after removes every row newer than a saved id.
 */
#include "shop/mail.hpp"

namespace lumora::shop {
namespace {

// The retry delay grows by this much per failed attempt: 30 s after the first failure, 60 s after
// the second, and so on.
constexpr std::int64_t kRetryStepMs = 30'000;

constexpr std::string_view kMailColumns =
    "SELECT id, recipient, subject, body, kind, created_at, attempts FROM outbox";

// Column indexes follow the order of kMailColumns.
OutboxMail read_mail(const store::Statement& row) {
    return OutboxMail{
        row.column_int(0),
        Mail{row.column_text(1), row.column_text(2), row.column_text(3), row.column_text(4)},
        row.column_int(5), static_cast<int>(row.column_int(6))};
}

void remove_mail(store::Database& db, std::int64_t id) {
    db.prepare("DELETE FROM outbox WHERE id = ?1").bind_int(1, id).run();
}

std::vector<OutboxMail> read_all(store::Statement& query) {
    std::vector<OutboxMail> mails;
    while (query.step()) {
        mails.push_back(read_mail(query));
    }
    return mails;
}

}  // namespace

void enqueue_mail(store::Database& db, const Mail& mail, std::int64_t now) {
    // ?5 fills both created_at and next_try_at, so mail_due picks up a new mail at once.
    db.prepare(
          "INSERT INTO outbox (recipient, subject, body, kind, created_at, next_try_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?5)")
        .bind_text(1, mail.to)
        .bind_text(2, mail.subject)
        .bind_text(3, mail.body)
        .bind_text(4, mail.kind)
        .bind_int(5, now)
        .run();
}

std::vector<OutboxMail> recent_mail(store::Database& db, std::string_view to, int limit) {
    // An empty `to` makes `?1 = ''` true for every row, so every mail is listed.
    store::Statement query =
        db.prepare(std::string(kMailColumns) +
                   " WHERE ?1 = '' OR recipient = ?1 COLLATE NOCASE ORDER BY id DESC LIMIT ?2");
    query.bind_text(1, to).bind_int(2, limit);
    return read_all(query);
}

std::vector<OutboxMail> mail_due(store::Database& db, std::int64_t now, int limit) {
    store::Statement query =
        db.prepare(std::string(kMailColumns) + " WHERE next_try_at <= ?1 ORDER BY id LIMIT ?2");
    query.bind_int(1, now).bind_int(2, limit);
    return read_all(query);
}

void mail_sent(store::Database& db, std::int64_t id) { remove_mail(db, id); }

bool mail_failed(store::Database& db, std::int64_t id, std::int64_t now) {
    store::Statement query = db.prepare("SELECT attempts FROM outbox WHERE id = ?1");
    query.bind_int(1, id);
    // A missing row, already sent or removed, returns false and changes nothing.
    if (!query.step()) {
        return false;
    }
    // With kMaxMailAttempts at 5, failures one to four wait 30, 60, 90 and 120 s, and the fifth
    // failure deletes the row instead.
    const std::int64_t attempts = query.column_int(0) + 1;
    if (attempts >= kMaxMailAttempts) {
        remove_mail(db, id);
        return true;
    }
    db.prepare("UPDATE outbox SET attempts = ?2, next_try_at = ?3 WHERE id = ?1")
        .bind_int(1, id)
        .bind_int(2, attempts)
        .bind_int(3, now + attempts * kRetryStepMs)
        .run();
    return false;
}

std::int64_t last_mail_id(store::Database& db) {
    // COALESCE turns MAX over an empty table into 0, so step always yields one row.
    store::Statement query = db.prepare("SELECT COALESCE(MAX(id), 0) FROM outbox");
    query.step();
    return query.column_int(0);
}

void discard_mail_after(store::Database& db, std::int64_t id) {
    db.prepare("DELETE FROM outbox WHERE id > ?1").bind_int(1, id).run();
}

}  // namespace lumora::shop
