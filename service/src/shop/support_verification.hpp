// Proving, inside a chat, that the customer owns the session's address: by
// the number of an order placed with it, or by a code mailed to it. Until
// then the assistant shows no orders.
//
// Every failed try is counted on the session, and after kMaxChatVerifyFailures
// the session takes no more: an order number is a long random text, and
// guessing one must not be free either. Each function runs in its own
// transaction; a failure is committed before it is answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr int kMaxChatVerifyFailures = 5;

enum class ChatVerifyProblem {
    SessionMissing,  // unknown or closed
    TooManyTries,
    NoEmail,        // a code needs an address on the session
    OrderMismatch,  // unknown order, or one placed with another address
    CodeWrong,
    CodeExhausted,  // the code took its last wrong guess: ask for another
    CodeMissing,    // none sent, expired or used
    CodeSentRecently,
};

struct ChatVerifyRefusal {
    ChatVerifyProblem problem;
    std::int64_t wait_ms = 0;  // CodeSentRecently: until another may be sent
};

// Mails a chat code to the session's address, in the session's language;
// answers the address.
std::variant<std::string, ChatVerifyRefusal> send_chat_code(store::Database& db,
                                                            std::string_view session_id,
                                                            std::int64_t now);

// The order must exist and have been placed with the session's address; a
// session without one takes the order's.
// Nothing when the session is verified now.
std::optional<ChatVerifyRefusal> verify_by_order(store::Database& db, std::string_view session_id,
                                                 std::string_view order_id, std::int64_t now);

std::optional<ChatVerifyRefusal> verify_by_code(store::Database& db, std::string_view session_id,
                                                std::string_view code, std::int64_t now);

}  // namespace lumora::shop
