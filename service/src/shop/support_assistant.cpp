/*
 * Composes the rule-based chat reply. The lower-cased question is tested in a fixed order: a
 * request for a person, then own orders, then the FAQ, then products, then the fallback. The first
 * case that applies decides the text and the flags. compose_reply picks one Texts table for the
 * locale and passes it to the helpers. Order and product listings come only from the Knowledge
 * passed in.
 */
#include "shop/support_assistant.hpp"

#include <array>
#include <cctype>
#include <span>

#include "shop/orders.hpp"
#include "shop/orders_random.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

using Phrases = std::span<const std::string_view>;

// Matched against the lower-cased question. Japanese and Korean come in
// through the widget's own texts, which follow the page's language.
constexpr auto kHumanPhrases = std::to_array<std::string_view>(
    {"人工", "真人", "客服人员", "human", "agent", "real person", "staff", "operator",
     "representative", "オペレーター", "상담원"});
// A question about one's own order or what it delivered.
constexpr auto kOwnOrderPhrases = std::to_array<std::string_view>({"卡密",
                                                                   "密码",
                                                                   "我的订单",
                                                                   "订单号",
                                                                   "没收到",
                                                                   "没有收到",
                                                                   "未收到",
                                                                   "身份验证",
                                                                   "password",
                                                                   "credential",
                                                                   "login detail",
                                                                   "my order",
                                                                   "order number",
                                                                   "order status",
                                                                   "didn't receive",
                                                                   "did not receive",
                                                                   "haven't received",
                                                                   "not received",
                                                                   "verified my identity",
                                                                   "本人確認",
                                                                   "본인 확인"});
// Words that may be about one's order or about buying in general.
constexpr auto kOrderWords = std::to_array<std::string_view>({"订单", "发货", "order", "deliver"});

// One language's fixed sentences. Both tables are filled by position, so a new member must be
// added at the same place in kChinese and kEnglish.
struct Texts {
    std::string_view handoff;
    std::string_view verify;
    std::string_view orders_intro;
    std::string_view orders_outro;
    std::string_view no_orders;
    std::string_view products_intro;
    std::string_view products_outro;
    std::string_view in_stock;
    std::string_view sold_out;
    std::string_view fallback;
    std::array<std::string_view, 7> statuses;  // see status_index
};

constexpr Texts kChinese{
    "好的，正在为你转接人工客服，请稍候。",
    "为了保护你的订单信息，请先验证身份：输入一个用你的邮箱下过的订单号，或者用邮箱验证码验证。",
    "这是你最近的订单：",
    "账号信息（卡密）请在订单页用订单号查看，聊天里不会显示。",
    "没有找到这个邮箱下的订单：",
    "为你找到这些商品：",
    "可以在商品页直接下单，付款后自动发货。",
    "库存 ",
    "暂时缺货",
    "抱歉，这个问题我还不太确定。你可以换个说法再问我，或者点击“转人工”联系人工客服。",
    {"待支付", "已过期", "已支付", "处理中", "已发货", "发货失败", "已退款"}};

constexpr Texts kEnglish{
    "Sure, I'm connecting you to a human agent. Please wait a moment.",
    "To protect your order details, please verify first: enter the number of an order placed "
    "with your e-mail, or verify with a code sent to your e-mail.",
    "Here are your latest orders:",
    "For the account details, look the order up by its number on the order page; they are never "
    "shown in the chat.",
    "I couldn't find any orders for ",
    "Here is what I found:",
    "You can order right from the product page; delivery is automatic after payment.",
    "in stock: ",
    "sold out",
    "I'm not sure about that one yet. You could ask in other words, or ask for a human agent.",
    {"awaiting payment", "expired", "paid", "processing", "delivered", "delivery failed",
     "refunded"}};

// Accepts a hit only when it opens the text or follows a byte that is not an ASCII letter or
// digit. Only the start is checked, so "order" matches in "orders". After a rejected hit the
// search resumes one byte later, so "border order" still matches at the second word.
bool mentions(std::string_view lower, std::string_view phrase) {
    for (std::size_t at = lower.find(phrase); at != std::string_view::npos;
         at = lower.find(phrase, at + 1)) {
        // A Latin phrase starts a word ("order" in "orders", not in "border").
        if (at == 0 || std::isalnum(static_cast<unsigned char>(lower[at - 1])) == 0) {
            return true;
        }
    }
    return false;
}

bool mentions_any(std::string_view lower, Phrases phrases) {
    for (const std::string_view phrase : phrases) {
        if (mentions(lower, phrase)) {
            return true;
        }
    }
    return false;
}

// Returns the index into statuses. Awaiting payment is 0 and expired is 1. The fulfilment states
// map to 3 to 6 in kFulfilment's order, so "failed" gives 3 + 2 = 5. Any other order is 2, paid.
std::size_t status_index(const OrderFact& order) {
    if (order.status == kWaiting) {
        return 0;
    }
    if (order.status == kTimedOut) {
        return 1;
    }
    constexpr std::array<std::string_view, 4> kFulfilment{"processing", "delivered", "failed",
                                                          "refunded"};
    for (std::size_t i = 0; i < kFulfilment.size(); ++i) {
        if (order.fulfill_status == kFulfilment[i]) {
            return 3 + i;
        }
    }
    return 2;
}

// Keeps the first ten characters of the ISO text, the date part of the timestamp.
std::string date_text(std::int64_t ms) {
    return wire::detail::iso_date_text(static_cast<double>(ms)).substr(0, 10);
}

std::string orders_reply(const Texts& texts, const Knowledge& knowledge) {
    if (knowledge.orders.empty()) {
        // With no orders, the reply ends with the session's address, or right after the sentence
        // when no address is known.
        return std::string(texts.no_orders) + knowledge.email.value_or("");
    }
    std::string text(texts.orders_intro);
    // Orders are numbered from 1 in the order Knowledge lists them.
    int number = 0;
    for (const OrderFact& order : knowledge.orders) {
        text.append("\n")
            .append(std::to_string(++number))
            .append(". ")
            .append(order.order_id)
            .append(" · ")
            .append(order.title)
            .append(" · ")
            .append(texts.statuses.at(status_index(order)))
            .append(" · ")
            .append(date_text(order.created_at));
    }
    return text + "\n" + std::string(texts.orders_outro);
}

std::string products_reply(const Texts& texts, const Knowledge& knowledge, bool english) {
    std::string text(texts.products_intro);
    for (const ProductFact& product : knowledge.products) {
        // English replies use the English title when one is set, else the Chinese one.
        const std::string& title =
            english && !product.title_en.empty() ? product.title_en : product.title_zh;
        text += "\n· " + title + ": ¥" + yuan_text(product.price_fen) + ", ";
        // A stock of 0 or below shows the sold-out text instead of a count.
        text += product.stock > 0 ? std::string(texts.in_stock) + std::to_string(product.stock)
                                  : std::string(texts.sold_out);
    }
    return text + "\n" + std::string(texts.products_outro);
}

}  // namespace

// Checks each run of ASCII letters and digits. A virtual space past the end makes the last run get
// checked too. A run matches when its length is kOrderNumberLength and every character,
// upper-cased, is in kOrderNumberAlphabet. A longer run never matches by a part of itself.
bool mentions_order_number(std::string_view text) {
    std::size_t run = 0;
    bool fits = true;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const char c = at < text.size() ? text[at] : ' ';
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            ++run;
            const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            fits = fits && kOrderNumberAlphabet.find(upper) != std::string_view::npos;
            continue;
        }
        if (run == kOrderNumberLength && fits) {
            return true;
        }
        run = 0;
        fits = true;
    }
    return false;
}

// Integer division splits fen into yuan and cents, and cents below 10 get a leading zero: 1205
// gives "12" + ".0" + "5" = "12.05".
std::string yuan_text(std::int64_t fen) {
    const std::int64_t cents = fen % 100;
    return std::to_string(fen / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

AssistantReply compose_reply(std::string_view question, std::string_view locale, bool verified,
                             const Knowledge& knowledge) {
    const bool english = locale != "zh";
    const Texts& texts = english ? kEnglish : kChinese;
    const std::string lower = ascii_lower(question);
    if (mentions_any(lower, kHumanPhrases)) {
        // The hand-off is checked first, so a question that asks for a person and mentions an
        // order still hands off.
        return {std::string(texts.handoff), true, false};
    }
    // Only the first FAQ entry is consulted, and it answers only when its score reaches
    // kFaqMinScore.
    const bool faq_answers =
        !knowledge.faqs.empty() && knowledge.faqs.front().score >= kFaqMinScore;
    // Order numbers and own-order phrases always count. Bare order words count only when no FAQ
    // answers. For example, "deliver" matches at the start of "delivery", yet "how long does
    // delivery take" goes to the FAQ when an entry reaches the minimum score.
    const bool own_order = mentions_order_number(question) ||
                           mentions_any(lower, kOwnOrderPhrases) ||
                           (!faq_answers && mentions_any(lower, kOrderWords));
    if (own_order) {
        // Nothing about orders is shown before verification; need_verify tells the widget to ask
        // for it.
        if (!verified) {
            return {std::string(texts.verify), false, true};
        }
        return {orders_reply(texts, knowledge), false, false, true};
    }
    if (faq_answers) {
        return {knowledge.faqs.front().faq.answer, false, false};
    }
    // Products are offered only when neither an order question nor a FAQ entry applied.
    if (!knowledge.products.empty()) {
        return {products_reply(texts, knowledge, english), false, false};
    }
    return {std::string(texts.fallback), false, false};
}

}  // namespace lumora::shop
