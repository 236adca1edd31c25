// Chat sessions of the customer-service widget and their messages.
//
//   ai ──(customer or assistant asks for a person)── waiting_human
//    │                                                   │
//    └────────────(an agent answers)──────────────── human ── closed
//
// A session id is 32 random characters from OpenSSL's generator (about 165
// bits): whoever holds it reads and writes the conversation, so it is the
// chat's secret and is never logged. None of these functions opens a
// transaction: each procedure wraps its whole change in one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::string_view kStatusAi = "ai";
inline constexpr std::string_view kStatusWaitingHuman = "waiting_human";
inline constexpr std::string_view kStatusHuman = "human";
inline constexpr std::string_view kStatusClosed = "closed";

inline constexpr std::size_t kSupportSessionIdChars = 32;

// Where the chat's pictures are served; a message may only show a picture
// uploaded to its own session (support_upload_owner).
inline constexpr std::string_view kSupportFilesPath = "/api/support/files/";

// The owner recorded with a picture uploaded to the session.
inline std::string support_upload_owner(std::string_view session_id) {
    return "support:" + std::string(session_id);
}

struct SupportSession {
    std::string id;
    std::optional<std::string> email;  // normalised
    bool email_verified = false;
    std::string status;
    std::string locale;                       // "zh" or "en"
    std::optional<std::string> page_context;  // JSON text
    std::int64_t created_at = 0;
    std::int64_t last_active_at = 0;
    std::optional<std::int64_t> agent_read_until_id;
    std::int64_t answered_until_id = 0;
    int failed_verifications = 0;

    bool closed() const { return status == kStatusClosed; }
};

struct SupportMessage {
    std::int64_t id = 0;
    std::string role;  // "user", "assistant", "agent", "system"
    std::string content;
    std::optional<std::string> image_url;
    std::optional<std::string> agent_name;
    std::int64_t created_at = 0;
};

struct NewSupportSession {
    std::optional<std::string> email;
    std::string locale = "zh";
    std::optional<std::string> page_context;
};

// A fresh session in status "ai", unverified.
SupportSession open_support_session(store::Database& db, const NewSupportSession& fresh,
                                    std::int64_t now);

std::optional<SupportSession> find_support_session(store::Database& db, std::string_view id);

// The session that answers a customer's call: nothing for an unknown or
// closed one (the page then starts another).
std::optional<SupportSession> live_support_session(store::Database& db, std::string_view id);

// Newest first; every session when email is empty.
std::vector<SupportSession> support_sessions_for_email(store::Database& db, std::string_view email,
                                                       int limit);

// The customer is still there: their language, where they chat from and
// when they were last seen.
void refresh_support_session(store::Database& db, std::string_view id, std::string_view locale,
                             const std::optional<std::string>& page_context, std::int64_t now);
void touch_support_session(store::Database& db, std::string_view id, std::int64_t now);

// The address on the session (verified or not); verifying keeps it.
void set_support_email(store::Database& db, std::string_view id, std::string_view email,
                       bool verified);
void set_support_status(store::Database& db, std::string_view id, std::string_view status);
// Ends a live chat with a notice to the customer in its language; false
// when it was unknown or already closed. The caller holds the transaction.
bool close_support_session(store::Database& db, std::string_view id, std::int64_t now);
void set_agent_read_until(store::Database& db, std::string_view id, std::int64_t message_id);
void count_failed_verification(store::Database& db, std::string_view id);

std::int64_t append_support_message(store::Database& db, std::string_view session_id,
                                    const SupportMessage& message, std::int64_t now);

// Every message of the session, oldest first.
std::vector<SupportMessage> support_messages(store::Database& db, std::string_view session_id);

// The newest message the customer wrote, 0 for none.
std::int64_t latest_user_message_id(store::Database& db, std::string_view session_id);

// The customer's messages that no reply has taken up yet, claimed for one:
// answered_until_id moves past them only if no other reply moved it first,
// so two replies racing for the same question cannot both answer it.
struct ClaimedQuestion {
    std::string text;  // the messages' texts, one per line
    std::int64_t up_to_id = 0;
};
std::optional<ClaimedQuestion> claim_unanswered(store::Database& db, const SupportSession& session);

}  // namespace lumora::shop
