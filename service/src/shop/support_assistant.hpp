// The chat's automatic assistant: a fixed set of rules, no network, the same
// reply for the same question and knowledge.
//
//   1. Asking for a person ("人工", "human", "agent", ...) → a short
//      "transferring" reply and a hand-off.
//   2. Asking about one's own orders, deliveries or credentials (or writing
//      something shaped like an order number) → the latest orders of the
//      session's address once it is verified; before that, a request to
//      verify. Plain words like "order" or "发货" count only when no FAQ
//      entry answers the question ("how long does delivery take" is a FAQ).
//   3. The best-matching FAQ entry's answer.
//   4. The products whose titles match: title, yuan price and stock.
//   5. A friendly "not sure" that points to a human agent.
#pragma once

#include <string>
#include <string_view>

#include "shop/support_knowledge.hpp"

namespace lumora::shop {

// A FAQ entry answers only when it scores at least this (see rank_faqs):
// one keyword of its question, or two of its answer.
inline constexpr int kFaqMinScore = 2;

struct AssistantReply {
    std::string text;
    bool handoff = false;      // the widget should hand the chat to a person
    bool need_verify = false;  // the widget should ask the customer to verify
    bool own_orders = false;   // lists the verified customer's own orders
};

// locale is "zh" or "en" (anything else is answered in English).
AssistantReply compose_reply(std::string_view question, std::string_view locale, bool verified,
                             const Knowledge& knowledge);

// Whether the text holds a word shaped like one of this shop's order
// numbers (any case).
bool mentions_order_number(std::string_view text);

// "12.80" for 1280 fen.
std::string yuan_text(std::int64_t fen);

}  // namespace lumora::shop
