// Outgoing mail: what is written to the outbox, how the relay sends it, and
// the development mail page.
#include "shop/mail.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "running_service.hpp"
#include "shop/mail_relay.hpp"
#include "shop/orders.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {
namespace {

std::vector<shop::OutboxMail> outbox(store::Store& store, const std::string& to = "") {
    return store.with([&](store::Database& db) { return shop::recent_mail(db, to, 100); });
}

TEST(MailOutbox, ADeliveredOrderMailsItsCredentialsInItsLanguage) {
    ShopHarness shop;
    shop.store().with([](store::Database& db) {
        add_product(db, {.id = 1});
        add_lines(db, {1, std::nullopt}, "acc", 3);
    });
    wire::Value request = wechat_request(1, 2, "Buyer@Example.com");
    request.set_member("locale", wire::Value("ja"));
    const std::string paid = shop.call("orders.create", request).find("order_id")->as_text();
    shop.call("orders.create", wechat_request(1, 1));
    shop.store().with([&](store::Database& db) {
        EXPECT_EQ(shop::pay_order(db, paid, kT0 + kMinute, {}), shop::PayOutcome::Paid);
        shop::sweep_orders(db, kT0 + 15 * kMinute, {});  // the other one times out
    });

    const auto mails = outbox(shop.store());
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].mail.to, "buyer@example.com");
    EXPECT_EQ(mails[0].mail.kind, "delivery");
    EXPECT_EQ(mails[0].mail.subject, "ヴァントリー ご注文の商品をお届けしました：" + paid);
    EXPECT_NE(mails[0].mail.body.find("acc-1----pw1\nacc-2----pw2"), std::string::npos);
    EXPECT_EQ(mails[0].created_at, kT0 + kMinute);
}

class MailRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.with([](store::Database& db) {
            shop::enqueue_mail(db, {"a@example.com", "A", "code 111111", "login_code"}, kT0);
            shop::enqueue_mail(db, {"b@example.com", "B", "code 222222", "login_code"}, kT0);
        });
    }

    store::Store store_ = store::Store::open(":memory:");
};

TEST_F(MailRelayTest, SentMailLeavesTheOutbox) {
    std::vector<std::string> sent;
    const shop::MailTransport transport = [&](const shop::Mail& mail) {
        sent.push_back(mail.to);
        return true;
    };
    EXPECT_EQ(shop::relay_mail_once(store_, transport, kT0), 2);
    EXPECT_EQ(sent, (std::vector<std::string>{"a@example.com", "b@example.com"}));
    EXPECT_TRUE(outbox(store_).empty());
}

TEST_F(MailRelayTest, FailedMailIsRetriedLaterThenGivenUpWithoutLoggingItsText) {
    const LogCapture log;
    int calls = 0;
    const shop::MailTransport refusing = [&](const shop::Mail&) {
        ++calls;
        return false;
    };
    std::int64_t now = kT0;
    EXPECT_EQ(shop::relay_mail_once(store_, refusing, now), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(shop::relay_mail_once(store_, refusing, now), 0);
    EXPECT_EQ(calls, 2);  // not due again yet
    for (int round = 2; round <= shop::kMaxMailAttempts; ++round) {
        now += 10 * kMinute;
        shop::relay_mail_once(store_, refusing, now);
        EXPECT_EQ(calls, 2 * round);
    }
    EXPECT_TRUE(outbox(store_).empty());
    EXPECT_NE(log.text().find("given up"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("111111"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("a@example.com"), std::string::npos) << log.text();
}

class MailPage : public ::testing::TestWithParam<bool> {};

TEST_P(MailPage, ListsEscapedMailInADemoRunOnly) {
    const bool demo = GetParam();
    ShopHarness shop;
    shop.store().with([](store::Database& db) {
        shop::enqueue_mail(db, {"old@example.com", "first", "older mail", "login_code"}, kT0);
        shop::enqueue_mail(db,
                           {"x@example.com", "<script>alert(1)</script>",
                            "a & b <img src=x onerror=alert(2)> \"q\" 'r'", "delivery"},
                           kT0 + kMinute);
    });
    const RunningService service(shop.store(), shop.router(), shop.runtime_ptr(), demo);
    const httplib::Result page = service.client().Get("/dev/mail");
    const httplib::Result json = service.client().Get("/api/dev/mail?to=X%40Example.com");
    ASSERT_TRUE(page && json);
    if (!demo) {
        EXPECT_EQ(page->status, 404);
        EXPECT_EQ(json->status, 404);
        return;
    }
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(page->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    const std::string& html = page->body;
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("a &amp; b &lt;img src=x onerror=alert(2)&gt; &quot;q&quot; &#39;r&#39;"),
              std::string::npos);
    EXPECT_NE(html.find("2025-06-15 15:07:40 UTC"), std::string::npos);
    EXPECT_LT(html.find("x@example.com"), html.find("old@example.com"));  // newest first

    EXPECT_EQ(json->status, 200);
    const nlohmann::json mails = nlohmann::json::parse(json->body).at("mails");
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].at("subject"), "<script>alert(1)</script>");
    EXPECT_EQ(mails[0].at("createdAt"), "2025-06-15T15:07:40.000Z");
    EXPECT_EQ(service.client().Get("/api/dev/mail")->status, 400);
}

INSTANTIATE_TEST_SUITE_P(Runs, MailPage, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Demo" : "NotDemo"; });

}  // namespace
}  // namespace lumora::testing
