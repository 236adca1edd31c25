// Balance recharges: the amounts accepted, the payment requests handed out,
// crediting and expiry, and who may look at one.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "recharge_fixture.hpp"
#include "shop/catalogue.hpp"
#include "shop/recharges.hpp"

namespace lumora::testing {
namespace {

// One row: an amount in dollars, an optional currency, and either the expected cents or the
// expected refusal.
struct AmountCase {
    std::string name;
    double amount;
    std::string currency;  // "" for WeChat Pay
    std::variant<std::int64_t, shop::AmountProblem> expected;
};

// Lets gtest name the row in failure messages.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class RechargeAmounts : public ::testing::TestWithParam<AmountCase> {};

// Checks shop::recharge_cents on its own, without the RPC layer or a database.
TEST_P(RechargeAmounts, AreWholeCentsWithinTheLimits) {
    const AmountCase& c = GetParam();
    // No currency means the WeChat path, which is passed as nullptr.
    const shop::CryptoCurrency* currency =
        c.currency.empty() ? nullptr : shop::find_currency(c.currency);
    const auto cents = shop::recharge_cents(c.amount, currency);
    // Which alternative the row holds decides whether cents or a refusal is expected.
    if (const auto* expected = std::get_if<std::int64_t>(&c.expected)) {
        ASSERT_TRUE(std::holds_alternative<std::int64_t>(cents));
        EXPECT_EQ(std::get<std::int64_t>(cents), *expected);
    } else {
        ASSERT_TRUE(std::holds_alternative<shop::AmountRefusal>(cents));
        EXPECT_EQ(std::get<shop::AmountRefusal>(cents).problem,
                  std::get<shop::AmountProblem>(c.expected));
    }
}

using shop::AmountProblem;

// Dollars become whole cents by rounding: 0.996 gives 99.6 cents and so 100, while 0.004 is
// positive but rounds to nothing and is TooSmall rather than NotPositive. The limits are 100 and
// 1,000,000 cents inclusive, so 0.99 and 10000.01 are refused. NaN and infinity are both
// NotANumber, and 1e300 is TooLarge. usdterc20 adds its own minimum of $15, which 15 meets
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, RechargeAmounts,
    ::testing::Values(AmountCase{"NotANumber", std::nan(""), "", AmountProblem::NotANumber},
                      AmountCase{"Infinite", HUGE_VAL, "", AmountProblem::NotANumber},
                      AmountCase{"Negative", -5, "", AmountProblem::NotPositive},
                      AmountCase{"Zero", 0, "", AmountProblem::NotPositive},
                      AmountCase{"RoundsToNothing", 0.004, "", AmountProblem::TooSmall},
                      AmountCase{"UnderADollar", 0.99, "", AmountProblem::TooSmall},
                      AmountCase{"RoundsUpToADollar", 0.996, "", std::int64_t{100}},
                      AmountCase{"ADollar", 1, "", std::int64_t{100}},
                      AmountCase{"Cents", 12.34, "", std::int64_t{1234}},
                      AmountCase{"Maximum", 10000, "", std::int64_t{1'000'000}},
                      AmountCase{"OverTheMaximum", 10000.01, "", AmountProblem::TooLarge},
                      AmountCase{"Huge", 1e300, "", AmountProblem::TooLarge},
                      AmountCase{"BelowTheCurrencyMinimum", 14.99, "usdterc20",
                                 AmountProblem::BelowCurrencyMinimum},
                      AmountCase{"AtTheCurrencyMinimum", 15, "usdterc20", std::int64_t{1500}}),
    [](const auto& info) { return info.param.name; });

// A WeChat recharge gets a 24-character id, an amount in yuan at the default rate, and a QR link.
// The link's 20-character code reappears in pay_url and is stored as a known pay code.
TEST_F(RechargeTest, AWechatRechargeAsksForYuanThroughAQrCode) {
    const wire::Value created = create(token_for("ann@example.com"), 50);
    const std::string id = created.find("order_id")->as_text();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-Z]{24}"))) << id;
    EXPECT_EQ(created.find("pay_method")->as_text(), "weixin");
    // EXPECT_DOUBLE_EQ allows a few ULPs, because the yuan amount is a product of doubles.
    EXPECT_DOUBLE_EQ(created.find("amount_cny")->as_number(), 50 * shop::kDefaultExchangeRate);
    // code[1] holds the 20-character code captured from the QR link.
    std::smatch code;
    const std::string qr = created.find("qrcode_url")->as_text();
    ASSERT_TRUE(std::regex_match(
        qr, code,
        std::regex(R"(http://127\.0\.0\.1:8787/api/orders/wx-qr/([A-Za-z0-9]{20})\.svg)")))
        << qr;
    EXPECT_EQ(created.find("pay_url")->as_text(), "weixin://wxpay/bizpayurl?pr=" + code[1].str());
    EXPECT_TRUE(db([&](store::Database& d) { return shop::is_known_pay_code(d, code[1].str()); }));
}

// The currency asked for in upper case comes back in lower case, and $25 asks for 25 units. This
// method's window is 20 minutes (1200 seconds), against 15 minutes for WeChat.
TEST_F(RechargeTest, ACryptoRechargeAsksForTheCurrencyWithItsOwnWindow) {
    const wire::Value created =
        create(token_for("ann@example.com"), 25, "nowpayments", "USDTTRC20");
    EXPECT_EQ(created.find("pay_method")->as_text(), "nowpayments");
    EXPECT_EQ(created.find("pay_currency")->as_text(), "usdttrc20");
    EXPECT_EQ(created.find("pay_network")->as_text(), "TRC20");
    EXPECT_DOUBLE_EQ(created.find("pay_amount")->as_number(), 25);
    EXPECT_TRUE(created.find("pay_address")->as_text().starts_with("T"));
    EXPECT_TRUE(created.find("payin_extra_id")->is(wire::Kind::Null));
    EXPECT_EQ(created.find("remaining_seconds")->as_number(), 20 * 60);
}

// One refused create, named for the rule it breaks.
struct CreateRefusal {
    std::string name;
    std::vector<std::pair<std::string, wire::Value>> members;  // beside a live sessionToken
    std::string code;
    std::string message;  // checked when not empty
};

void PrintTo(const CreateRefusal& c, std::ostream* os) { *os << c.name; }

// Uses the recharge fixture for its shop and sessions, and takes its rows from the table below.
class RechargeRefusals : public RechargeTest,
                         public ::testing::WithParamInterface<CreateRefusal> {};

TEST_P(RechargeRefusals, SayWhatToChange) {
    std::vector<std::pair<std::string, wire::Value>> members = GetParam().members;
    // A fresh valid token is added last, so only the row's own members can cause the refusal.
    members.emplace_back("sessionToken", wire::Value(token_for("ann@example.com")));
    const ShopHarness::Refusal refusal =
        shop_.refusal("account.createRecharge", input_object(members));
    EXPECT_EQ(refusal.code, GetParam().code);
    if (!GetParam().message.empty()) {
        EXPECT_EQ(refusal.message, GetParam().message);
    }
    // A refusal must leave no recharge row behind.
    EXPECT_EQ(db([](store::Database& d) {
                  store::Statement count = d.prepare("SELECT COUNT(*) FROM recharges");
                  count.step();
                  return count.column_int(0);
              }),
              0);
}

// The first three rows pin the shown message texts for the amount limits, and the others check
// only the code. An amount sent as text is refused rather than read as a number, and a crypto
// method needs a known currency.
INSTANTIATE_TEST_SUITE_P(
    Table, RechargeRefusals,
    ::testing::Values(
        CreateRefusal{"TooSmall",
                      {{"amountUsd", wire::Value(0.5)}, {"payMethod", wire::Value("weixin")}},
                      "BAD_REQUEST",
                      "单笔充值金额最低 $1.00"},
        CreateRefusal{"TooLarge",
                      {{"amountUsd", wire::Value(20000)}, {"payMethod", wire::Value("weixin")}},
                      "BAD_REQUEST",
                      "单笔充值金额最高 $10000.00"},
        CreateRefusal{
            "BelowTheCurrencyMinimum",
            {{"amountUsd", wire::Value(10)},
             {"payMethod", wire::Value("nowpayments")},
             {"payCurrency", wire::Value("usdterc20")}},
            "BAD_REQUEST",
            "充值金额 $10.00 低于 USDT (ERC20) 的最低支付金额 $15.00，请提高金额或更换币种"},
        CreateRefusal{"AmountAsText",
                      {{"amountUsd", wire::Value("50")}, {"payMethod", wire::Value("weixin")}},
                      "BAD_REQUEST",
                      ""},
        CreateRefusal{"UnknownMethod",
                      {{"amountUsd", wire::Value(50)}, {"payMethod", wire::Value("alipay")}},
                      "BAD_REQUEST",
                      ""},
        CreateRefusal{"CryptoWithoutCurrency",
                      {{"amountUsd", wire::Value(50)}, {"payMethod", wire::Value("nowpayments")}},
                      "BAD_REQUEST",
                      ""},
        CreateRefusal{"UnknownCurrency",
                      {{"amountUsd", wire::Value(50)},
                       {"payMethod", wire::Value("nowpayments")},
                       {"payCurrency", wire::Value("doge")}},
                      "BAD_REQUEST",
                      ""}),
    [](const auto& info) { return info.param.name; });

// An empty session token is refused as UNAUTHORIZED, not as a bad request.
TEST_F(RechargeTest, SignedOutCustomersCannotRecharge) {
    EXPECT_EQ(
        shop_
            .refusal("account.createRecharge", input_object({{"sessionToken", wire::Value("")},
                                                             {"amountUsd", wire::Value(50)},
                                                             {"payMethod", wire::Value("weixin")}}))
            .code,
        "UNAUTHORIZED");
}

// $12.50 becomes 1250 cents. Paying a second time reports AlreadyPaid and leaves one ledger row
// and the balance unchanged.
TEST_F(RechargeTest, APaidRechargeIsCreditedOnceWithItsLedgerRow) {
    const std::string token = token_for("ann@example.com");
    const std::string id = create(token, 12.5).find("order_id")->as_text();
    EXPECT_EQ(status(token, id), shop::kWaiting);

    // Paid one minute in, well inside the 15-minute window.
    shop_.set_now(kT0 + kMinute);
    EXPECT_EQ(pay(id), shop::PayOutcome::Paid);
    EXPECT_EQ(status(token, id), shop::kPaid);
    EXPECT_EQ(pay(id), shop::PayOutcome::AlreadyPaid);
    EXPECT_EQ(status(token, id), shop::kPaid);
    EXPECT_EQ(balance("ann@example.com"), 1250);
    EXPECT_EQ(ledger_rows(), 1);
}

// The window is 15 minutes: one tick before its end the recharge is waiting, and at the end it has
// timed out. A payment after that is refused as TimedOut, with no credit.
TEST_F(RechargeTest, AnUnpaidRechargeExpiresWithItsWindow) {
    const std::string token = token_for("ann@example.com");
    const std::string id = create(token, 20).find("order_id")->as_text();
    shop_.set_now(kT0 + 15 * kMinute - 1);
    EXPECT_EQ(status(token, id), shop::kWaiting);
    shop_.set_now(kT0 + 15 * kMinute);
    EXPECT_EQ(status(token, id), shop::kTimedOut);
    EXPECT_EQ(pay(id), shop::PayOutcome::TimedOut);
    EXPECT_EQ(balance("ann@example.com"), 0);
    EXPECT_EQ(ledger_rows(), 0);
}

// With settling due after 20000 ms, the recharge is still waiting at 19999 and paid at exactly
// 20000. The balance then shows 2000 cents with no pay call.
TEST_F(RechargeTest, ADemoRunCountsARechargePaidAfterItsDelay) {
    shop_.runtime().policy.auto_settle_after_ms = 20'000;
    const std::string token = token_for("ann@example.com");
    const std::string id = create(token, 20).find("order_id")->as_text();
    shop_.set_now(kT0 + 19'999);
    EXPECT_EQ(status(token, id), shop::kWaiting);
    shop_.set_now(kT0 + 20'000);
    EXPECT_EQ(status(token, id), shop::kPaid);
    EXPECT_EQ(balance("ann@example.com"), 2000);
}

TEST_F(RechargeTest, OnlyTheOwnerMayReadARecharge) {
    const std::string owner = token_for("ann@example.com");
    const std::string stranger = token_for("bo@example.com");
    const std::string id = create(owner, 20).find("order_id")->as_text();

    // A stranger gets NOT_FOUND with the same message as an unknown id, so the answer does not
    // tell them the recharge exists.
    const ShopHarness::Refusal foreign = status_refusal(stranger, id);
    const ShopHarness::Refusal unknown = status_refusal(owner, "NOSUCHRECHARGE");
    EXPECT_EQ(foreign.code, "NOT_FOUND");
    EXPECT_EQ(foreign.message, unknown.message);
    EXPECT_EQ(status_refusal("", id).code, "UNAUTHORIZED");
    // The refused reads leave the recharge waiting.
    EXPECT_EQ(status(owner, id), shop::kWaiting);
}

}  // namespace
}  // namespace lumora::testing
