/*
 * Checks, inside a live chat, whether the customer owns the session's address, by an order number
 * or by a mailed code, and records the outcome on the session. All three entry points begin with
 * session_for_try, which turns away unknown or closed sessions and those that reached the failure
 * limit. verify_by_order and verify_by_code open a write transaction before that check. A failed
 * try raises failed_verifications and is committed before the refusal is returned, so the count
 * survives. A success marks the address verified and refreshes the session's last activity.
 * send_chat_code opens no transaction and leaves issuing the code and its rate limit to
 * request_code.
 */
#include "shop/support_verification.hpp"

#include <cctype>

#include "shop/customers.hpp"
#include "shop/login_codes.hpp"
#include "shop/orders.hpp"
#include "shop/sign_in.hpp"
#include "shop/support_sessions.hpp"

namespace lumora::shop {
namespace {

// Order numbers are upper case; people type them any way, with spaces
// around from copying.
std::string order_number_as_typed(std::string_view text) {
    // Every whitespace character is dropped, inside the text as well as around it, and letters are
    // upper-cased; for example " ab 12c " becomes "AB12C". The casts to unsigned char keep isspace
    // and toupper defined for bytes above 127.
    std::string number;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            number += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return number;
}

// Only the two refusals a customer can act on get their own problem. Missing, Accepted and any
// other value all end as CodeMissing, and callers pass only checks that were not Accepted.
ChatVerifyRefusal code_refusal(CodeCheck check) {
    switch (check) {
        case CodeCheck::Wrong:
            return {ChatVerifyProblem::CodeWrong};
        case CodeCheck::Exhausted:
            return {ChatVerifyProblem::CodeExhausted};
        case CodeCheck::Missing:
        case CodeCheck::Accepted:
            break;
    }
    return {ChatVerifyProblem::CodeMissing};
}

// The session that may still try, or why not.
std::variant<SupportSession, ChatVerifyRefusal> session_for_try(store::Database& db,
                                                                std::string_view session_id) {
    std::optional<SupportSession> session = live_support_session(db, session_id);
    if (!session) {
        return ChatVerifyRefusal{ChatVerifyProblem::SessionMissing};
    }
    // With a limit of 5, counts 0 to 4 may still try, so five failures are allowed and the sixth
    // try is refused before anything is checked.
    if (session->failed_verifications >= kMaxChatVerifyFailures) {
        return ChatVerifyRefusal{ChatVerifyProblem::TooManyTries};
    }
    return std::move(*session);
}

}  // namespace

// No transaction here, so nothing is counted: asking for a code is not a guess.
std::variant<std::string, ChatVerifyRefusal> send_chat_code(store::Database& db,
                                                            std::string_view session_id,
                                                            std::int64_t now) {
    const auto found = session_for_try(db, session_id);
    if (const auto* refusal = std::get_if<ChatVerifyRefusal>(&found)) {
        return *refusal;
    }
    const SupportSession& session = std::get<SupportSession>(found);
    if (!session.email) {
        return ChatVerifyRefusal{ChatVerifyProblem::NoEmail};
    }
    auto sent = request_code(db, *session.email, CodePurpose::Chat, session.locale, now);
    if (const auto* refusal = std::get_if<SignInRefusal>(&sent)) {
        // Every refusal from request_code is reported as CodeSentRecently, carrying its wait so
        // the page can say when to ask again.
        return ChatVerifyRefusal{ChatVerifyProblem::CodeSentRecently, refusal->wait_ms};
    }
    return std::get<std::string>(std::move(sent));
}

std::optional<ChatVerifyRefusal> verify_by_order(store::Database& db, std::string_view session_id,
                                                 std::string_view order_id, std::int64_t now) {
    // BEGIN IMMEDIATE takes the write lock before the failure count is read, so no other writer
    // can add a failure between this check and the increment. Early returns leave without commit,
    // and the destructor rolls back a transaction that has written nothing.
    store::Transaction tx(db);
    const auto found = session_for_try(db, session_id);
    if (const auto* refusal = std::get_if<ChatVerifyRefusal>(&found)) {
        return *refusal;
    }
    const SupportSession& session = std::get<SupportSession>(found);
    const std::optional<Order> order = find_order(db, order_number_as_typed(order_id));
    // Stays empty when there is no order; the test below short-circuits on !order first, so the
    // empty owner is never compared.
    const std::string owner = order ? normalize_email(order->email) : std::string();
    // A session with an address needs the order's normalised address to equal it; for example
    // "a@x" against an order placed as "b@x" fails. A session without an address accepts any
    // existing order.
    if (!order || (session.email && *session.email != owner)) {
        count_failed_verification(db, session.id);
        // Committed so the counted failure persists although a refusal is returned.
        tx.commit();
        return ChatVerifyRefusal{ChatVerifyProblem::OrderMismatch};
    }
    // A session without an address takes the order owner's here; one that had an address gets the
    // same value back, now verified.
    set_support_email(db, session.id, owner, true);
    touch_support_session(db, session.id, now);
    tx.commit();
    return std::nullopt;
}

std::optional<ChatVerifyRefusal> verify_by_code(store::Database& db, std::string_view session_id,
                                                std::string_view code, std::int64_t now) {
    store::Transaction tx(db);
    const auto found = session_for_try(db, session_id);
    if (const auto* refusal = std::get_if<ChatVerifyRefusal>(&found)) {
        return *refusal;
    }
    const SupportSession& session = std::get<SupportSession>(found);
    if (!session.email) {
        // Returned without counting: a missing address is not a wrong guess.
        return ChatVerifyRefusal{ChatVerifyProblem::NoEmail};
    }
    const CodeCheck check = check_code(db, *session.email, CodePurpose::Chat, code, now);
    // Any result but Accepted counts as a failure, including a code that was never sent or has
    // expired.
    if (check != CodeCheck::Accepted) {
        count_failed_verification(db, session.id);
        tx.commit();
        return code_refusal(check);
    }
    set_support_email(db, session.id, *session.email, true);
    touch_support_session(db, session.id, now);
    tx.commit();
    return std::nullopt;
}

}  // namespace lumora::shop
