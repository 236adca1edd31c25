// The chat's automatic assistant as a table of questions, in both of its
// languages, over a small FAQ list, catalogue and order history.
#include "shop/support_assistant.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/support_stream.hpp"
#include "shop/orders.hpp"
#include "shop/support_keywords.hpp"
#include "shop/support_knowledge.hpp"

namespace lumora::testing {
namespace {

// A fixed timestamp in milliseconds is used for both orders. ZhOrdersVerified expects it rendered
// as a calendar date in the order line.
constexpr std::int64_t kJune15 = 1'750'000'000'000;  // 2025-06-15, UTC

// Any locale other than "zh" gets the English list. The lists are static so the returned reference
// stays valid after the call.
const std::vector<shop::SupportFaq>& faqs_in(const std::string& locale) {
    static const std::vector<shop::SupportFaq> zh{
        {1, "支持哪些付款方式？", "支持微信支付、USDT 以及账户余额。"},
        {2, "付款后多久发货？", "绝大多数商品付款后几秒内自动发货。"},
        {3, "可以退款吗？", "订单无法完成时退款到账户余额。"},
    };
    static const std::vector<shop::SupportFaq> en{
        {1, "Which payment methods do you accept?", "WeChat Pay, USDT and your balance."},
        {2, "How long does delivery take?", "Most products arrive within seconds of payment."},
        {3, "Can I get a refund?", "Orders that cannot be completed are refunded."},
    };
    return locale == "zh" ? zh : en;
}

// The reply cases read the fourth value as a price in fen (1280 becomes ¥12.80) and the fifth as
// stock, where 7 prints as 库存 7 and 0 as sold out.
const std::vector<shop::ProductFact> kCatalogue{
    {1, "Telegram 美国新号", "Telegram US fresh account", 1280, 7, 0},
    {2, "Gmail 老号", "Gmail aged account", 500, 0, 0},
    {3, "Discord 满月号", "Discord month-old account", 905, 3, 0},
};

// One order is paid and delivered and the other is still awaiting payment with no delivery state.
// Verified replies are expected to list both.
const std::vector<shop::OrderFact> kOrders{
    {"K7ZD3M9QX2PWA4NB8HCTR6EF", "Telegram 美国新号", shop::kPaid, "delivered", kJune15},
    {"M2Q8RT4XW9NC3KAP7ZB6DHE5", "Gmail 老号", shop::kWaiting, std::nullopt, kJune15},
};

// name becomes the generated test name, and verified stands for a verified chat. handoff and
// need_verify are the flags the reply must carry.
struct AssistantCase {
    const char* name;
    std::string locale;
    std::string question;
    bool verified;
    bool handoff;
    bool need_verify;
    // Texts the reply must hold, and texts it must not.
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
};

class Assistant : public ::testing::TestWithParam<AssistantCase> {};

// Knowledge is built the way the chat would build it: keywords from the question feed the FAQ and
// product ranking. Orders and the email are added only when verified, so an unverified reply has
// nothing about orders it could leak.
TEST_P(Assistant, AnswersByItsRules) {
    const AssistantCase& c = GetParam();
    // Ranking depends only on these keywords, so rows such as EnOrderNumberUnverified, with a
    // lowercase order number, test detection inside compose_reply rather than in ranking.
    const shop::Keywords asked = shop::keywords(c.question);
    shop::Knowledge knowledge;
    knowledge.faqs = shop::rank_faqs(asked, faqs_in(c.locale));
    knowledge.products = shop::rank_products(asked, kCatalogue, shop::kMaxProductMatches);
    if (c.verified) {
        knowledge.orders = kOrders;
        knowledge.email = "ann@example.com";
    }
    const shop::AssistantReply reply =
        shop::compose_reply(c.question, c.locale, c.verified, knowledge);
    EXPECT_EQ(reply.handoff, c.handoff);
    EXPECT_EQ(reply.need_verify, c.need_verify);
    // Every case expects some text, even the fallback ones, which point to a human instead of
    // staying silent.
    EXPECT_FALSE(reply.text.empty());
    for (const std::string& text : c.holds) {
        EXPECT_NE(reply.text.find(text), std::string::npos) << text << "\n" << reply.text;
    }
    for (const std::string& text : c.lacks) {
        EXPECT_EQ(reply.text.find(text), std::string::npos) << text << "\n" << reply.text;
    }
}

// The "fallback" rows hold the way each language points to a person.
INSTANTIATE_TEST_SUITE_P(
    Rules, Assistant,
    ::testing::Values(
        AssistantCase{"ZhHuman", "zh", "帮我转人工", false, true, false, {"人工客服"}, {}},
        AssistantCase{"EnHuman",
                      "en",
                      "Can I talk to a real person?",
                      false,
                      true,
                      false,
                      {"human agent"},
                      {}},
        AssistantCase{"EnAgentOutranksOrders",
                      "en",
                      "I want an agent about my order",
                      true,
                      true,
                      false,
                      {},
                      {"K7ZD3M9QX2PWA4NB8HCTR6EF"}},
        AssistantCase{"ZhOrderUnverified",
                      "zh",
                      "我的订单怎么还没到",
                      false,
                      false,
                      true,
                      {"验证"},
                      {"K7ZD3M9QX2PWA4NB8HCTR6EF"}},
        AssistantCase{"EnCredentialsUnverified",
                      "en",
                      "What's the password of my account?",
                      false,
                      false,
                      true,
                      {"verify"},
                      {}},
        AssistantCase{"EnOrderNumberUnverified",
                      "en",
                      "status of k7zd3m9qx2pwa4nb8hctr6ef?",
                      false,
                      false,
                      true,
                      {"verify"},
                      {}},
        AssistantCase{"ZhOrdersVerified",
                      "zh",
                      "帮我查一下卡密",
                      true,
                      false,
                      false,
                      {"K7ZD3M9QX2PWA4NB8HCTR6EF · Telegram 美国新号 · 已发货 · 2025-06-15",
                       "M2Q8RT4XW9NC3KAP7ZB6DHE5 · Gmail 老号 · 待支付", "订单页"},
                      {}},
        AssistantCase{"EnOrdersVerified",
                      "en",
                      "Where is my order?",
                      true,
                      false,
                      false,
                      {"K7ZD3M9QX2PWA4NB8HCTR6EF", "delivered", "awaiting payment", "order page"},
                      {}},
        AssistantCase{"EnVerifiedContinues",
                      "en",
                      "I have verified my identity, please continue.",
                      true,
                      false,
                      false,
                      {"M2Q8RT4XW9NC3KAP7ZB6DHE5"},
                      {}},
        AssistantCase{"ZhFaqBeatsThePlainWordDelivery",
                      "zh",
                      "发货要多久",
                      false,
                      false,
                      false,
                      {"几秒内自动发货"},
                      {}},
        AssistantCase{
            "EnFaq", "en", "Can I get a refund for it?", false, false, false, {"refunded"}, {}},
        AssistantCase{"ZhFaq", "zh", "你们支持哪些付款方式", false, false, false, {"微信支付"}, {}},
        AssistantCase{"EnPlainOrderWordWithoutFaq",
                      "en",
                      "Can I order tomorrow?",
                      false,
                      false,
                      true,
                      {},
                      {}},
        AssistantCase{"ZhProduct",
                      "zh",
                      "telegram 多少钱",
                      false,
                      false,
                      false,
                      {"Telegram 美国新号", "¥12.80", "库存 7"},
                      {"Gmail"}},
        AssistantCase{"EnProductSoldOut",
                      "en",
                      "Do you sell Gmail?",
                      false,
                      false,
                      false,
                      {"Gmail aged account", "¥5.00", "sold out"},
                      {"Telegram"}},
        AssistantCase{"ZhFallback", "zh", "今天天气怎么样", false, false, false, {"转人工"}, {}},
        AssistantCase{"EnFallback",
                      "en",
                      "What's the weather like?",
                      false,
                      false,
                      false,
                      {"human agent"},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// This is verified but has no orders. The reply must not ask for verification again and must name
// the address that was searched, so the customer can tell that the wrong email found nothing.
TEST(AssistantOrders, AVerifiedAddressWithoutOrdersIsToldSo) {
    shop::Knowledge knowledge;
    knowledge.email = "new@example.com";
    const shop::AssistantReply reply = shop::compose_reply("my order?", "en", true, knowledge);
    EXPECT_FALSE(reply.need_verify);
    EXPECT_NE(reply.text.find("new@example.com"), std::string::npos) << reply.text;
}

// Latin words come back lowercased with fillers such as "how" and "do" dropped. Han text becomes
// overlapping two-character pairs with filler pairs like 请问 and 可以 removed. Punctuation and
// invalid bytes yield no keywords.
TEST(AssistantKeywords, LatinWordsAndNeighbouringCharactersWithoutFillers) {
    EXPECT_EQ(shop::keywords("How do I buy Telegram accounts?"),
              (shop::Keywords{"buy", "telegram"}));
    EXPECT_EQ(shop::keywords("请问可以退款吗"), (shop::Keywords{"问可", "以退", "退款", "款吗"}));
    EXPECT_EQ(shop::keywords("有Gmail账号吗？"), (shop::Keywords{"gmail", "号吗"}));
    EXPECT_TRUE(shop::keywords("?? ！ \xff\xfe").empty());
}

// For "refund", FAQ 2 matches in its question and scores 2, while FAQ 1 matches only in its answer
// and scores 1. FAQ 3 matches nowhere and is left out, so only two results come back, best first.
TEST(AssistantKeywords, FaqsRankByTheirQuestionBeforeTheirAnswer) {
    const std::vector<shop::SupportFaq> faqs{
        {1, "Shipping", "Refund after delivery problems."},
        {2, "Refund rules", "Ask us."},
        {3, "Unrelated", "Nothing here."},
    };
    const std::vector<shop::ScoredFaq> ranked = shop::rank_faqs(shop::keywords("refund"), faqs);
    ASSERT_EQ(ranked.size(), 2U);
    EXPECT_EQ(ranked[0].faq.id, 2);
    EXPECT_EQ(ranked[0].score, 2);
    EXPECT_EQ(ranked[1].faq.id, 1);
    EXPECT_EQ(ranked[1].score, 1);
}

TEST(AssistantFormats, OrderNumbersAndYuan) {
    EXPECT_TRUE(shop::mentions_order_number("order K7ZD3M9QX2PWA4NB8HCTR6EF please"));
    EXPECT_FALSE(shop::mentions_order_number("K7ZD3M9QX2PWA4NB8HCTR6E"));    // 23 characters
    EXPECT_FALSE(shop::mentions_order_number("K7ZD3M9QX2PWA4NB8HCTR6EFG"));  // 25
    EXPECT_FALSE(shop::mentions_order_number("I7ZD3M9QX2PWA4NB8HCTR6EF"));   // I is never used
    EXPECT_EQ(shop::yuan_text(1280), "12.80");
    EXPECT_EQ(shop::yuan_text(905), "9.05");
    EXPECT_EQ(shop::yuan_text(7), "0.07");
}

class ReplyPieces : public ::testing::TestWithParam<std::string> {};

// Whatever the text, the pieces put together are the text, none is longer
// than allowed, and none starts inside a UTF-8 sequence.
TEST_P(ReplyPieces, CoverTheTextOnCharacterBoundaries) {
    const std::string& text = GetParam();
    // Piece sizes of 1, 5 and 16 are counted in code points, not bytes.
    for (const std::size_t size : {1U, 5U, 16U}) {
        const std::vector<std::string> pieces = api::split_reply(text, size);
        std::string joined;
        for (const std::string& piece : pieces) {
            EXPECT_FALSE(piece.empty());
            // A byte of the form 10xxxxxx (masked with 0xC0 it equals 0x80) is a UTF-8
            // continuation byte. A piece starting with one would have been cut inside a character.
            EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0U, 0x80U) << piece;
            std::size_t code_points = 0;
            for (std::size_t at = 0; at < piece.size(); at += shop::code_point_length(piece, at)) {
                ++code_points;
            }
            EXPECT_LE(code_points, size) << piece;
            joined += piece;
        }
        EXPECT_EQ(joined, text) << size;
    }
}

// The inputs cover empty text with no pieces, plain ASCII, Han text with full-width punctuation,
// and a four-byte emoji next to a newline.
INSTANTIATE_TEST_SUITE_P(Texts, ReplyPieces,
                         ::testing::Values("", "Sure, I'm connecting you to a human agent.",
                                           "好的，正在为你转接人工客服，请稍候。",
                                           "订单 K7ZD3M9QX2PWA4NB8HCTR6EF · 😀 emoji\nline two"));

// Every piece except the last must end on a space, so no word in this sentence is cut. More than
// two pieces proves that splitting actually happened at size 16.
TEST(ReplyPieceWords, KeepShortLatinWordsWhole) {
    const std::vector<std::string> pieces =
        api::split_reply("Here are your latest orders and the order page", 16);
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(piece.ends_with(' ') || &piece == &pieces.back()) << '"' << piece << '"';
    }
    EXPECT_GT(pieces.size(), 2U);
}

}  // namespace
}  // namespace lumora::testing
