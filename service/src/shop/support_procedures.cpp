/*
 * Puts the customer-service chat on an RPC router and implements each of its procedures over the
 * store. Each handler reads and bounds its input first and takes the time from SupportRuntime. It
 * then does its store work inside store_of(ctx).with; handlers that write open a Transaction and
 * commit only at the end, so a thrown rpc::Error leaves nothing half-written. Verification
 * outcomes come back from the store as ChatVerifyRefusal values, and refuse turns them into errors
 * once the store has been left. register_support_procedures binds the shared runtime into the
 * handlers that take one; poll and listFaqs are registered without it.
 */
#include "shop/support_procedures.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/support_input.hpp"
#include "shop/support_knowledge.hpp"
#include "shop/support_sessions.hpp"
#include "shop/support_verification.hpp"
#include "shop/uploads.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxOrderIdChars = 64;
constexpr std::size_t kMaxCodeChars = 32;
constexpr std::size_t kMaxReasonChars = 200;

// The single NOT_FOUND text used for an unknown or closed session, both by the handlers and by
// refuse.
const std::string kSessionMissing = "会话不存在";

// Shown in the conversation when it waits for a person, in its language.
std::string handoff_notice(std::string_view locale) {
    // Any locale other than "zh" gets the English notice.
    return locale == "zh" ? "已为你转接人工客服，请稍候…" : "Connecting you to a human agent…";
}

// An absent text becomes an explicit JSON null, so every message object carries the same keys.
wire::Value optional_text(const std::optional<std::string>& text) {
    return text ? wire::Value(*text) : wire::Value(nullptr);
}

// createdAt is stored in milliseconds and goes out as ISO date text.
wire::Value message_value(const SupportMessage& m) {
    return wire::Value::object({
        {"id", wire::Value(m.id)},
        {"role", wire::Value(m.role)},
        {"content", wire::Value(m.content)},
        {"imageUrl", optional_text(m.image_url)},
        {"agentName", optional_text(m.agent_name)},
        {"createdAt", wire::Value(wire::detail::iso_date_text(static_cast<double>(m.created_at)))},
    });
}

wire::Value messages_value(const std::vector<SupportMessage>& messages) {
    std::vector<wire::Value> items;
    items.reserve(messages.size());
    for (const SupportMessage& m : messages) {
        items.push_back(message_value(m));
    }
    return wire::Value::array(std::move(items));
}

wire::Value status_value(std::string_view status) {
    return wire::Value::object({{"status", wire::Value(status)}});
}

// Every case throws, so the function never returns. Error codes separate input problems
// (BAD_REQUEST) from rate limits (TOO_MANY_REQUESTS).
[[noreturn]] void refuse(const ChatVerifyRefusal& refusal) {
    switch (refusal.problem) {
        case ChatVerifyProblem::SessionMissing:
            throw rpc::Error("NOT_FOUND", kSessionMissing);
        case ChatVerifyProblem::TooManyTries:
            throw rpc::Error("TOO_MANY_REQUESTS", "验证失败次数过多，请联系人工客服");
        case ChatVerifyProblem::NoEmail:
            throw rpc::Error("BAD_REQUEST", "请先留下邮箱，或用订单号验证");
        case ChatVerifyProblem::OrderMismatch:
            throw rpc::Error("BAD_REQUEST", "订单号与邮箱不匹配");
        case ChatVerifyProblem::CodeWrong:
            throw rpc::Error("BAD_REQUEST", "验证码错误，请重新输入");
        case ChatVerifyProblem::CodeExhausted:
            throw rpc::Error("TOO_MANY_REQUESTS", "验证码错误次数过多，请重新获取验证码");
        case ChatVerifyProblem::CodeMissing:
            throw rpc::Error("BAD_REQUEST", "验证码已失效，请重新获取");
        case ChatVerifyProblem::CodeSentRecently:
            // The wait is rounded up to whole seconds and is never less than 1. Example: wait_ms
            // 1500 gives (1500+999)/1000 = 2 seconds; wait_ms 0 gives 0, which max raises to 1.
            throw rpc::Error("TOO_MANY_REQUESTS", "验证码发送过于频繁，请 " +
                                                      std::to_string(std::max<std::int64_t>(
                                                          1, (refusal.wait_ms + 999) / 1000)) +
                                                      " 秒后再试");
    }
    // Reached only if problem holds a value that none of the cases covers.
    throw std::logic_error("unhandled chat verification refusal");
}

// Signed in as the owner of the session's address: that proves it.
void verify_by_token(store::Database& db, SupportSession& session,
                     const std::optional<std::string>& token, std::int64_t now) {
    // Nothing to do without a non-empty token, without an address on the session, or when the
    // address is already verified.
    if (!token || token->empty() || !session.email || session.email_verified) {
        return;
    }
    const std::optional<Customer> customer = customer_for_token(db, *token, now);
    // The signed-in customer's normalized address must equal the session's stored one. Both the
    // row and the in-memory session are marked verified.
    if (customer && normalize_email(customer->email) == *session.email) {
        set_support_email(db, session.id, *session.email, true);
        session.email_verified = true;
    }
}

wire::Value ensure(const SupportRuntime& runtime, const rpc::Context& ctx,
                   const wire::Value& input) {
    const rpc::InputReader in(input);
    in.require_object();
    // All input is read before the store is touched, so malformed input fails without opening a
    // transaction.
    const std::optional<std::string> asked = in.optional_string("sessionId", kMaxSessionIdChars);
    const std::optional<std::string> email = chat_email_of(in);
    const std::string locale = chat_locale_of(in);
    const std::optional<std::string> page_context = page_context_of(in);
    const std::optional<std::string> token = in.optional_string("sessionToken", kMaxTokenChars);
    const std::int64_t now = runtime.clock();
    return store_of(ctx).with([&](store::Database& db) {
        store::Transaction tx(db);
        // An empty sessionId counts as none, and an unknown or closed id yields no session; either
        // way a new session is opened below.
        std::optional<SupportSession> live =
            asked && !asked->empty() ? live_support_session(db, *asked) : std::nullopt;
        // Another address means another customer: never one chat for two.
        if (live && email && live->email && *live->email != *email) {
            // Example: the session holds a@x and the request brings b@x, so the old chat is left
            // alone and a fresh one is opened for b@x.
            live.reset();
        }
        SupportSession session;
        if (live) {
            session = std::move(*live);
            // The locale is always overwritten, the page context only when one was sent, and
            // last_active_at moves to now.
            refresh_support_session(db, session.id, locale, page_context, now);
            // A reused session takes the request's address only if it has none yet, and always as
            // unverified; an existing address is never replaced here.
            if (email && !session.email) {
                set_support_email(db, session.id, *email, false);
                session.email = email;
            }
        } else {
            session = open_support_session(db, {email, locale, page_context}, now);
        }
        // Token verification runs for reused and new sessions alike, after the session's address
        // is settled.
        verify_by_token(db, session, token, now);
        wire::Value answer = wire::Value::object({
            {"sessionId", wire::Value(session.id)},
            {"messages", messages_value(support_messages(db, session.id))},
            {"status", wire::Value(session.status)},
        });
        // The answer is built before the commit, so its messages are the ones this transaction
        // sees.
        tx.commit();
        return answer;
    });
}

wire::Value poll(const rpc::Context& ctx, const wire::Value& input) {
    // poll runs with no transaction and uses find_support_session, not live_support_session, so a
    // closed session can still be read. It returns the whole conversation.
    const std::string id = session_id_of(rpc::InputReader(input));
    return store_of(ctx).with([&](store::Database& db) {
        const std::optional<SupportSession> session = find_support_session(db, id);
        if (!session) {
            throw rpc::Error("NOT_FOUND", kSessionMissing);
        }
        // agentReadUntilId is null until an agent read position has been stored.
        const auto read = session->agent_read_until_id;
        return wire::Value::object({
            {"messages", messages_value(support_messages(db, id))},
            {"status", wire::Value(session->status)},
            {"agentReadUntilId", read ? wire::Value(*read) : wire::Value(nullptr)},
        });
    });
}

wire::Value send(const SupportRuntime& runtime, const rpc::Context& ctx, const wire::Value& input) {
    const rpc::InputReader in(input);
    const std::string id = session_id_of(in);
    const std::string content = message_content_of(in);
    const std::optional<std::string> image = in.optional_string("imageUrl", kMaxImageUrlChars);
    const bool has_image = image && !image->empty();
    // A message needs text or a picture; an empty imageUrl counts as no picture.
    if (content.empty() && !has_image) {
        throw rpc::Error("BAD_REQUEST", "消息不能为空");
    }
    const std::int64_t now = runtime.clock();
    return store_of(ctx).with([&](store::Database& db) {
        store::Transaction tx(db);
        const std::optional<SupportSession> session = live_support_session(db, id);
        if (!session) {
            throw rpc::Error("NOT_FOUND", kSessionMissing);
        }
        // The picture must be one this session owns, as is_own_picture checks it.
        if (has_image && !is_own_picture(db, id, *image)) {
            throw rpc::Error("BAD_REQUEST", "图片无效，请重新上传");
        }
        SupportMessage message;
        message.role = "user";
        message.content = content;
        if (has_image) {
            message.image_url = image;
        }
        append_support_message(db, id, message, now);
        touch_support_session(db, id, now);
        tx.commit();
        // The status returned is the one read before the message was appended.
        return status_value(session->status);
    });
}

wire::Value handoff(const SupportRuntime& runtime, const rpc::Context& ctx,
                    const wire::Value& input) {
    const rpc::InputReader in(input);
    const std::string id = session_id_of(in);
    // Why the chat was handed over ("AI 自动转接") is for the page's own
    // bookkeeping; the agent reads the conversation itself.
    in.optional_string("reason", kMaxReasonChars);
    const std::int64_t now = runtime.clock();
    return store_of(ctx).with([&](store::Database& db) {
        store::Transaction tx(db);
        const std::optional<SupportSession> session = live_support_session(db, id);
        if (!session) {
            throw rpc::Error("NOT_FOUND", kSessionMissing);
        }
        // Handoff acts only from the AI state. A second call, or one made while an agent already
        // has the chat, just reports the current status and adds no second notice.
        if (session->status != kStatusAi) {
            return status_value(session->status);
        }
        // The status change, the notice and the activity time are written in one transaction, so a
        // poll sees all of them or none.
        set_support_status(db, id, kStatusWaitingHuman);
        SupportMessage notice;
        notice.role = "system";
        notice.content = handoff_notice(session->locale);
        append_support_message(db, id, notice, now);
        touch_support_session(db, id, now);
        tx.commit();
        return status_value(kStatusWaitingHuman);
    });
}

wire::Value faqs(const rpc::Context& ctx, const wire::Value& input) {
    const std::string locale = chat_locale_of(rpc::InputReader(input));
    // Read-only, with no transaction; the wire values are built after the store has been released.
    const std::vector<SupportFaq> entries =
        store_of(ctx).with([&](store::Database& db) { return enabled_faqs(db, locale); });
    std::vector<wire::Value> items;
    items.reserve(entries.size());
    for (const SupportFaq& faq : entries) {
        items.push_back(wire::Value::object({{"id", wire::Value(faq.id)},
                                             {"question", wire::Value(faq.question)},
                                             {"answer", wire::Value(faq.answer)}}));
    }
    return wire::Value::array(std::move(items));
}

wire::Value request_code(const SupportRuntime& runtime, const rpc::Context& ctx,
                         const wire::Value& input) {
    const std::string id = session_id_of(rpc::InputReader(input));
    // send_chat_code returns either a refusal or the address the code was sent to, and that
    // address is what the page gets back.
    auto sent = store_of(ctx).with(
        [&](store::Database& db) { return send_chat_code(db, id, runtime.clock()); });
    if (const auto* refusal = std::get_if<ChatVerifyRefusal>(&sent)) {
        refuse(*refusal);
    }
    return wire::Value::object({{"email", wire::Value(std::get<std::string>(std::move(sent)))}});
}

wire::Value verify(const SupportRuntime& runtime, const rpc::Context& ctx,
                   const wire::Value& input) {
    const rpc::InputReader in(input);
    const std::string id = session_id_of(in);
    const std::optional<std::string> order_id = in.optional_string("orderId", kMaxOrderIdChars);
    const std::optional<std::string> code = in.optional_string("code", kMaxCodeChars);
    // Exactly one of orderId and code must be given; both, or neither, is BAD_REQUEST.
    if (order_id.has_value() == code.has_value()) {
        throw rpc::Error("BAD_REQUEST", "请提供订单号 orderId 或验证码 code 之一");
    }
    const std::int64_t now = runtime.clock();
    // The refusal is carried out of the store call and thrown only afterwards.
    const std::optional<ChatVerifyRefusal> refusal = store_of(ctx).with([&](store::Database& db) {
        return order_id ? verify_by_order(db, id, *order_id, now)
                        : verify_by_code(db, id, *code, now);
    });
    if (refusal) {
        refuse(*refusal);
    }
    return wire::Value::object({{"verified", wire::Value(true)}});
}

}  // namespace

void register_support_procedures(rpc::Router& router,
                                 const std::shared_ptr<const SupportRuntime>& runtime) {
    // A null runtime fails at registration, not on the first call that would dereference it.
    if (!runtime) {
        throw std::invalid_argument("support procedures need a runtime");
    }
    // Each bound handler keeps its own copy of the shared_ptr, so the runtime lives as long as the
    // router keeps the handlers.
    const auto bind = [runtime](auto handler) {
        return [runtime, handler](const rpc::Context& ctx, const wire::Value& input) {
            return handler(*runtime, ctx, input);
        };
    };
    router.mutation("customerService.ensureSession", bind(ensure));
    router.query("customerService.poll", poll);
    router.mutation("customerService.sendMessage", bind(send));
    router.mutation("customerService.handoff", bind(handoff));
    router.query("customerService.listFaqs", faqs);
    router.mutation("customerService.requestEmailCode", bind(request_code));
    router.mutation("customerService.verifyEmail", bind(verify));
}

}  // namespace lumora::shop
