// Proving one's address inside the chat: by an order placed with it, or by
// a mailed code that is good for nothing else; and the brake on guessing.
// Once verified, the assistant lists the address's orders, never their
// credentials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "running_service.hpp"
#include "shop/mail.hpp"
#include "shop/orders.hpp"
#include "shop/support_verification.hpp"
#include "support_fixture.hpp"

namespace lumora::testing {
namespace {

// Adds to the support fixture a store holding a product and lines to sell, so tests can place real
// orders and verify chat sessions against them or against a mailed code.
class SupportVerifyTest : public SupportTest {
protected:
    SupportVerifyTest() {
        support_->between_chunks = [] {};
        shop_.store().with([](store::Database& db) {
            add_product(db, ProductRow{});
            add_lines(db, {1, std::nullopt}, "tg", 5);
        });
    }

    // Returns the order_id of a new order under the given address, the number the tests then type
    // into verification.
    std::string place_order(const std::string& email) {
        return shop_.call("orders.create", wechat_request(1, 1, email)).find("order_id")->as_text();
    }

    // Sends verifyEmail with one proof field, orderId or code; an empty refusal code means the
    // session was verified.
    ShopHarness::Refusal verify(const std::string& id, const std::string& field,
                                const std::string& value) {
        return refusal("verifyEmail", session_input(id, {{field, wire::Value(value)}}));
    }

    // The code in the newest mail to the address, which must be a chat code.
    std::string mailed_code(const std::string& email) {
        const auto mails = shop_.store().with(
            [&](store::Database& db) { return shop::recent_mail(db, email, 1); });
        // Only the newest mail is fetched, so exactly one is expected.
        EXPECT_EQ(mails.size(), 1U);
        if (mails.empty()) {
            return "";
        }
        EXPECT_EQ(mails[0].mail.kind, "chat_code");
        std::smatch digits;
        const std::string& body = mails[0].mail.body;
        // The first run of six digits in the body is the code; with none the expectation fails and
        // an empty string comes back.
        EXPECT_TRUE(std::regex_search(body, digits, std::regex("[0-9]{6}"))) << body;
        return digits.str();
    }
};

struct OrderCase {
    const char* name;
    // No address here means the session starts without one.
    std::optional<std::string> session_email;
    std::string order_email;
    bool typed_loosely;   // lower case, with spaces around
    bool unknown_number;  // a well-formed number nobody was given
    std::string code;     // the refusal's code; empty when verified
    // On success a session without an address takes the order's address; on failure it stays
    // without one.
    std::optional<std::string> email_after;
};

class VerifyByOrder : public SupportVerifyTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(VerifyByOrder, NeedsAnOrderOfTheSessionsAddress) {
    const OrderCase& c = GetParam();
    const std::string id = new_session(c.session_email);
    std::string number = c.unknown_number ? "K7ZD3M9QX2PWA4NB8HCTR6EF" : place_order(c.order_email);
    // Lower-cased, with two leading spaces and a trailing newline, the number must still match.
    if (c.typed_loosely) {
        std::transform(number.begin(), number.end(), number.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        number = "  " + number + "\n";
    }
    EXPECT_EQ(verify(id, "orderId", number).code, c.code);
    const shop::SupportSession session = stored_session(id);
    // Verified exactly when no refusal came back.
    EXPECT_EQ(session.email_verified, c.code.empty());
    EXPECT_EQ(session.email, c.email_after);
}

// TypedLoosely also places the order under a mixed-case address, which still matches the
// session's, and AnotherAddress refuses a real order of another address just as it refuses an
// unknown number.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyByOrder,
    ::testing::Values(OrderCase{"Right", "ann@example.com", "ann@example.com", false, false, "",
                                "ann@example.com"},
                      OrderCase{"TypedLoosely", "ann@example.com", "Ann@Example.com", true, false,
                                "", "ann@example.com"},
                      OrderCase{"AnotherAddress", "ann@example.com", "bo@example.com", false, false,
                                "BAD_REQUEST", "ann@example.com"},
                      OrderCase{"Unknown", "ann@example.com", "ann@example.com", false, true,
                                "BAD_REQUEST", "ann@example.com"},
                      OrderCase{"NoAddressTakesTheOrders", std::nullopt, "bo@example.com", false,
                                false, "", "bo@example.com"},
                      OrderCase{"NoAddressUnknown", std::nullopt, "bo@example.com", false, true,
                                "BAD_REQUEST", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SupportVerifyTest, AMailedChatCodeVerifiesAndOpensNothingElse) {
    const std::string id = new_session("ann@example.com");
    const wire::Value sent = call("requestEmailCode", session_input(id));
    EXPECT_EQ(sent.find("email")->as_text(), "ann@example.com");
    const std::string code = mailed_code("ann@example.com");

    EXPECT_EQ(refusal("requestEmailCode", session_input(id)).code, "TOO_MANY_REQUESTS")
        << "one code a minute per address";
    std::string wrong = code;
    // Adds one to the first digit with wrap-around, so 4 becomes 5 and 9 becomes 0, giving a code
    // that is wrong in one place only.
    wrong[0] = static_cast<char>('0' + (wrong[0] - '0' + 1) % 10);
    EXPECT_EQ(verify(id, "code", wrong).code, "BAD_REQUEST");
    EXPECT_FALSE(stored_session(id).email_verified);

    // A chat code is no sign-in code.
    EXPECT_EQ(shop_
                  .refusal("account.verifyLoginCode",
                           input_object({{"email", wire::Value("ann@example.com")},
                                         {"code", wire::Value(code)}}))
                  .code,
              "BAD_REQUEST");
    // Neither the wrong try nor the sign-in check used the code up.
    EXPECT_EQ(verify(id, "code", code).code, "");
    EXPECT_TRUE(stored_session(id).email_verified);
    EXPECT_EQ(verify(id, "code", code).code, "BAD_REQUEST") << "a code is good once";
}

// Without an address there is nothing to mail, and verifyEmail refuses a code, no proof at all,
// and both proofs at once.
TEST_F(SupportVerifyTest, ACodeNeedsAnAddressOnTheSession) {
    const std::string id = new_session();
    EXPECT_EQ(refusal("requestEmailCode", session_input(id)).code, "BAD_REQUEST");
    EXPECT_EQ(verify(id, "code", "123456").code, "BAD_REQUEST");
    EXPECT_EQ(refusal("verifyEmail", session_input(id)).code, "BAD_REQUEST");
    EXPECT_EQ(refusal("verifyEmail", session_input(id, {{"orderId", wire::Value("A")},
                                                        {"code", wire::Value("1")}}))
                  .code,
              "BAD_REQUEST");
}

// Three foreign orders and two wrong codes reach the limit, so both kinds of proof feed one
// per-session counter.
TEST_F(SupportVerifyTest, FiveFailedTriesCloseVerificationForTheSession) {
    const std::string id = new_session("ann@example.com");
    const std::string right = place_order("ann@example.com");
    const std::string foreign = place_order("bo@example.com");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(verify(id, "orderId", foreign).code, "BAD_REQUEST") << i;
    }
    EXPECT_EQ(verify(id, "code", "000000").code, "BAD_REQUEST");
    EXPECT_EQ(verify(id, "code", "111111").code, "BAD_REQUEST");
    EXPECT_EQ(stored_session(id).failed_verifications, shop::kMaxChatVerifyFailures);

    // At the limit even the right order is refused, and so is a request for a new code.
    EXPECT_EQ(verify(id, "orderId", right).code, "TOO_MANY_REQUESTS");
    EXPECT_EQ(refusal("requestEmailCode", session_input(id)).code, "TOO_MANY_REQUESTS");
    EXPECT_FALSE(stored_session(id).email_verified);

    // Another session of the same customer starts afresh.
    EXPECT_EQ(verify(new_session("ann@example.com"), "orderId", right).code, "");
}

TEST_F(SupportVerifyTest, AVerifiedChatListsTheOrdersWithoutTheirCredentials) {
    const std::string number = place_order("ann@example.com");
    place_order("bo@example.com");
    // Paying the order gives it kami; the other address's order must stay out of the listing.
    const std::string kami = shop_.store().with([&](store::Database& db) {
        shop::pay_order(db, number, shop_.now(), shop_.runtime().policy);
        return shop::find_order(db, number)->kami;
    });
    // The leak check below needs kami to be there.
    ASSERT_FALSE(kami.empty());
    const std::string id = new_session("ann@example.com");
    // A real HTTP service over the same store, router and support object, so the reply endpoint
    // sees this session and this order.
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                 support_);
    // Adds the question to the session, asks /api/support/reply and parses its server-sent events.
    const auto ask = [&](const std::string& question) {
        say(id, question);
        const httplib::Result reply =
            service.post("/api/support/reply", {{"sessionId", id}, {"locale", "zh"}});
        EXPECT_TRUE(reply && reply->status == 200);
        return parse_events(reply ? reply->body : "");
    };

    // While unverified, an order question ends with needVerify true.
    EXPECT_EQ(ask("我的订单发货了吗").back(), (SseEvent{"done", {{"needVerify", true}}}));
    ASSERT_EQ(verify(id, "orderId", number).code, "");
    const std::vector<SseEvent> events = ask("我已完成身份验证，请继续。");
    // After verifying, the reply no longer asks for verification and lists the order by its
    // number.
    EXPECT_EQ(events.back(), (SseEvent{"done", {{"needVerify", false}}}));
    const std::string text = delta_text(events);
    EXPECT_NE(text.find(number + " · 测试商品 · 已发货"), std::string::npos) << text;
    // Only kami's first line is searched, since kami may span several lines.
    EXPECT_EQ(text.find(kami.substr(0, kami.find('\n'))), std::string::npos) << text;
    // Two line breaks mean one listed order, so the other address's order is left out.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "one order, between two lines";
}

}  // namespace
}  // namespace lumora::testing
