// Outgoing mail: sign-in, reset, chat and staff sign-in codes, and order
// deliveries.
//
// Every mail is first written to the outbox table, in the same transaction
// as the change it reports, so a delivered order always has its mail and a
// rolled-back one never does. With an SMTP server configured, the mail relay
// (mail_relay.hpp) sends what waits there and removes it once sent; without
// one, the outbox is where a developer reads the mail (the --demo mail page).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

struct Mail {
    std::string to;
    std::string subject;
    std::string body;  // plain text
    // "login_code", "reset_code", "chat_code", "admin_code", "delivery"
    std::string kind;
};

struct OutboxMail {
    std::int64_t id = 0;
    Mail mail;
    std::int64_t created_at = 0;
    int attempts = 0;
};

// Writes the mail to the outbox inside the caller's transaction.
void enqueue_mail(store::Database& db, const Mail& mail, std::int64_t now);

// The newest mails, newest first; only those to `to` (any case) when given.
std::vector<OutboxMail> recent_mail(store::Database& db, std::string_view to, int limit);

// Mails whose next attempt is due, oldest first.
std::vector<OutboxMail> mail_due(store::Database& db, std::int64_t now, int limit);

inline constexpr int kMaxMailAttempts = 5;

// A sent mail leaves the outbox: its text (a code, credentials) has no
// reason to stay on disk.
void mail_sent(store::Database& db, std::int64_t id);

// Schedules another attempt later, or gives up after kMaxMailAttempts and
// removes the mail; true when it gave up.
bool mail_failed(store::Database& db, std::int64_t id, std::int64_t now);

// The newest outbox id (0 for none) and dropping everything written after
// one: demo data must not mail the made-up buyers it invents.
std::int64_t last_mail_id(store::Database& db);
void discard_mail_after(store::Database& db, std::int64_t id);

}  // namespace lumora::shop
