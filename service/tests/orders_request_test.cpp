// What orders.create accepts, what it refuses and how it says so, and the
// payment requests it hands back.
#include "shop/orders_request.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rpc/error.hpp"
#include "shop/orders.hpp"
#include "shop_fixture.hpp"
#include "store/settings.hpp"

namespace lumora::testing {
namespace {

// Product 1: standard, ¥9.90, 5 in stock, at most 20 a time. Product 2: sold
// out. Product 3: withdrawn. Product 4: social, type "Fresh" from 10 in
// steps of 5, variant 41 at $0.40 (30 in stock, logical variant 4101),
// variant 42 at $20 (2), variant 43 at $1 (30, at most 10 per order, bought
// from a supplier when ordered).
class OrderRequests : public ::testing::Test {
protected:
    // Seeds the products the class comment describes. Product 2 gets no lines, so it is sold out,
    // while product 3 keeps lines but is disabled. The two UPDATEs set the logical variant of 41
    // and the direct sourcing of 43, which add_social is not given.
    void SetUp() override {
        shop_.store().with([](store::Database& db) {
            add_product(db, {.id = 1});
            add_lines(db, {1, std::nullopt}, "std", 5);
            add_product(db, {.id = 2});
            add_product(db, {.id = 3, .enabled = false});
            add_lines(db, {3, std::nullopt}, "off", 2);
            add_social(db, 4, "Fresh", 10, 5,
                       {{.id = 41, .sell_cents = 40},
                        {.id = 42, .sell_cents = 2000},
                        {.id = 43, .sell_cents = 100, .max_per_order = 10}});
            add_lines(db, {4, 41}, "s41", 30);
            add_lines(db, {4, 42}, "s42", 2);
            add_lines(db, {4, 43}, "s43", 30);
            db.execute("UPDATE product_variants SET logical_variant_id = 4101 WHERE id = 41");
            db.execute("UPDATE product_variants SET sourcing_mode = 'direct' WHERE id = 43");
        });
    }

    // Calls the orders.create RPC through the harness; refusals arrive as rpc::Error exceptions,
    // as OrderValidation expects.
    wire::Value create(const wire::Value& input) { return shop_.call("orders.create", input); }

    ShopHarness shop_;
};

// Takes input by value and returns the changed copy, so calls nest, as in social and crypto,
// without touching the caller's value.
wire::Value with(wire::Value input, const std::string& key, wire::Value value) {
    input.set_member(key, std::move(value));
    return input;
}

// Builds an order for num of product 4 with a type and variant. The variant is a wire::Value, so
// tests can pass a number, numeric text or a malformed value.
wire::Value social(std::int64_t num, wire::Value variant, const std::string& type = "Fresh") {
    return with(with(wechat_request(4, num), "subcategory", wire::Value(type)), "variantExternalId",
                std::move(variant));
}

// Switches a request to crypto payment. An empty currency leaves payCurrency out entirely, which
// is how CryptoWithoutCurrency is built.
wire::Value crypto(wire::Value input, const std::string& currency) {
    input = with(std::move(input), "payment", wire::Value("crypto"));
    return currency.empty() ? input : with(std::move(input), "payCurrency", wire::Value(currency));
}

// A named refusal whose input is built per test from a function, so each row starts from a fresh
// request.
struct RefusalCase {
    std::string name;
    std::function<wire::Value()> input;
    std::string message;  // a part of the message the buyer sees
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Mixes the seeded fixture with the table, so each row runs against freshly seeded products.
class OrderValidation : public OrderRequests, public ::testing::WithParamInterface<RefusalCase> {};

// Every refused request must raise rpc::Error with BadRequest and a message containing the row's
// text. It must also leave the orders table empty, so validation happens before anything is
// written.
TEST_P(OrderValidation, RefusesWithAMessageTheBuyerCanActOn) {
    try {
        create(GetParam().input());
        // Reached only if create returned normally; an exception of any other type escapes and
        // fails the test as well.
        FAIL() << "accepted";
    } catch (const rpc::Error& e) {
        EXPECT_EQ(e.code(), rpc::Code::BadRequest);
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    const std::int64_t orders = shop_.store().with([](store::Database& db) {
        store::Statement q = db.prepare("SELECT COUNT(*) FROM orders");
        q.step();
        return q.column_int(0);
    });
    EXPECT_EQ(orders, 0);
}

// Product 1 allows 1 to 20 per order with 5 in stock, hence the refusals at 21 and 6. One unit of
// ¥9.90 falls under the $15.00 floor for usdterc20. The Fresh type needs at least 10 in steps of
// 5, so 5 and 12 fail. Ten of variant 42 exceed its 2 lines, and fifteen of 43 exceed its own
// maximum of 10. Variant 41 asked under type Aged gets the unknown-variant message. Naming logical
// variant 4102 for 41, whose logical variant is 4101, is told the choice has changed.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderValidation,
    ::testing::Values(
        RefusalCase{"NotAnObject", [] { return wire::Value("d-1"); }, "下单信息格式不正确"},
        RefusalCase{"NoProduct",
                    [] { return with(wechat_request(1, 1), "product_id", wire::Value()); },
                    "请选择要购买的商品"},
        RefusalCase{"UnknownProduct", [] { return wechat_request(99, 1); }, "商品不存在或已下架"},
        RefusalCase{"WithdrawnProduct", [] { return wechat_request(3, 1); }, "商品不存在或已下架"},
        RefusalCase{"SoldOut", [] { return wechat_request(2, 1); }, "该商品已售罄"},
        RefusalCase{"ZeroQuantity", [] { return wechat_request(1, 0); }, "购买数量必须是正整数"},
        RefusalCase{"FractionalQuantity",
                    [] { return with(wechat_request(1, 1), "num", wire::Value(1.5)); },
                    "购买数量必须是正整数"},
        RefusalCase{"QuantityAsText",
                    [] { return with(wechat_request(1, 1), "num", wire::Value("2")); },
                    "购买数量必须是正整数"},
        RefusalCase{"AboveTheLimit", [] { return wechat_request(1, 21); }, "每单可购买 1 至 20 件"},
        RefusalCase{"AboveTheStock", [] { return wechat_request(1, 6); },
                    "库存不足，当前仅剩 5 件"},
        RefusalCase{"NoEmail", [] { return with(wechat_request(1, 1), "email", wire::Value()); },
                    "请输入有效的邮箱地址"},
        RefusalCase{"BadEmail", [] { return wechat_request(1, 1, "buyer@localhost"); },
                    "请输入有效的邮箱地址"},
        RefusalCase{"UnknownPayment",
                    [] { return with(wechat_request(1, 1), "payment", wire::Value("paypal")); },
                    "不支持的支付方式"},
        RefusalCase{"Alipay",
                    [] { return with(wechat_request(1, 1), "payment", wire::Value("支付宝")); },
                    "支付宝支付暂未开放"},
        RefusalCase{"CryptoWithoutCurrency", [] { return crypto(wechat_request(1, 1), ""); },
                    "请选择加密货币币种"},
        RefusalCase{"UnknownCurrency", [] { return crypto(wechat_request(1, 1), "doge"); },
                    "不支持的加密货币币种"},
        RefusalCase{"BelowTheCurrencysMinimum",
                    [] { return crypto(wechat_request(1, 1), "usdterc20"); },
                    "低于 USDT (ERC20) 的最低支付金额 $15.00"},
        RefusalCase{"SocialWithoutVariant",
                    [] { return with(wechat_request(4, 10), "subcategory", wire::Value("Fresh")); },
                    "请选择商品款式"},
        RefusalCase{"VariantOfAnotherType", [] { return social(10, wire::Value(41), "Aged"); },
                    "所选款式不存在或已下架"},
        RefusalCase{"UnknownVariant", [] { return social(10, wire::Value(77)); },
                    "所选款式不存在或已下架"},
        RefusalCase{"VariantNotAnId", [] { return social(10, wire::Value("4x")); }, "所选款式无效"},
        RefusalCase{"BelowTheTypesMinimum", [] { return social(5, wire::Value(41)); },
                    "购买数量需不少于 10 件，并按 5 件递增"},
        RefusalCase{"OffTheTypesStep", [] { return social(12, wire::Value(41)); },
                    "购买数量需不少于 10 件，并按 5 件递增"},
        RefusalCase{"VariantShort", [] { return social(10, wire::Value(42)); },
                    "库存不足，当前仅剩 2 件"},
        RefusalCase{"AboveTheVariantsOrderMaximum", [] { return social(15, wire::Value(43)); },
                    "每单最多 10 件"},
        RefusalCase{
            "AnotherLogicalVariant",
            [] { return with(social(10, wire::Value(41)), "logicalVariantId", wire::Value(4102)); },
            "所选款式已更新"},
        RefusalCase{
            "LogicalVariantNotAnId",
            [] { return with(social(10, wire::Value(41)), "logicalVariantId", wire::Value(true)); },
            "所选款式无效"}),
    [](const auto& info) { return info.param.name; });

// The email is trimmed and lower-cased before it is stored, and the order number is 24 characters.
// The unit price of 990 fen is product 1's ¥9.90. A WeChat order carries no dollar amount and
// expires 15 minutes after kT0.
TEST_F(OrderRequests, AWechatOrderAnswersItsPaymentLinkAndQrAddress) {
    const wire::Value answer = create(wechat_request(1, 2, "  Buyer@Example.COM "));
    const std::string id = answer.find("order_id")->as_text();
    EXPECT_EQ(id.size(), 24U);
    const std::string pay_url = answer.find("pay_url")->as_text();
    ASSERT_TRUE(pay_url.starts_with("weixin://wxpay/bizpayurl?pr=")) << pay_url;
    // find returns the first '=', the one in "pr=", so everything after it is the payment code.
    const std::string code = pay_url.substr(pay_url.find('=') + 1);
    EXPECT_EQ(answer.find("qrcode_url")->as_text(),
              "http://127.0.0.1:8787/api/orders/wx-qr/" + code + ".svg");

    const shop::Order order =
        *shop_.store().with([&](store::Database& db) { return shop::find_order(db, id); });
    EXPECT_EQ(order.email, "buyer@example.com");
    EXPECT_EQ(order.unit_fen, 990);
    EXPECT_EQ(order.payment_usd_cents, 0);
    EXPECT_EQ(order.expires_at, kT0 + 15 * kMinute);
}

// Variant and logical variant are accepted as numeric text ("41", "4101"). At 6.7 yuan per dollar,
// $0.40 becomes 268 fen. Fifteen of variant 41's 30 lines are held, leaving 15 available.
TEST_F(OrderRequests, ASocialOrderNamesItsTypeVariantAndLogicalVariant) {
    const std::string id =
        create(with(social(15, wire::Value("41")), "logicalVariantId", wire::Value("4101")))
            .find("order_id")
            ->as_text();
    // A supplier prepares a direct variant after payment.
    const std::string direct = create(social(10, wire::Value(43))).find("order_id")->as_text();
    shop_.store().with([&](store::Database& db) {
        const shop::Order order = *shop::find_order(db, id);
        EXPECT_EQ(order.subcategory, "Fresh");
        EXPECT_EQ(order.variant_id, 41);
        EXPECT_EQ(order.num, 15);
        EXPECT_EQ(order.unit_fen, 268);  // $0.40 at 6.7
        EXPECT_EQ(shop::available_stock(db, {4, 41}), 15);
        // Paid with the default policy, the direct-sourced order stays processing, as a manual
        // product would.
        EXPECT_EQ(shop::pay_order(db, direct, kT0, {}), shop::PayOutcome::Paid);
        EXPECT_EQ(shop::find_order(db, direct)->fulfill_status, "processing");
    });
    // The detail for d-4 lists 41, 42 and 43 in that order. Only 41 carries a logicalVariantId,
    // and 43 reports its direct sourcing and its per-order maximum of 10.
    const wire::Value detail = shop_.call("unifiedProducts.baseProductDetail", wire::Value("d-4"));
    const auto& variants = detail.find("subcategories")->items().at(0).find("variants")->items();
    EXPECT_EQ(variants.at(0).find("logicalVariantId")->as_number(), 4101);
    EXPECT_EQ(variants.at(1).find("logicalVariantId"), nullptr);
    EXPECT_EQ(variants.at(2).find("sourcingMode")->as_text(), "direct");
    EXPECT_EQ(variants.at(2).find("maxOrderableQty")->as_number(), 10);
}

// order_timeout_minutes of 5 shortens WeChat orders to 5 minutes. The unreadable crypto value
// "lots" is not used, and crypto orders keep their 20-minute window.
TEST_F(OrderRequests, TheWaitingWindowFollowsTheSettings) {
    shop_.store().with([](store::Database& db) {
        store::put_setting(db, "order_timeout_minutes", "5");
        store::put_setting(db, "crypto_order_timeout_minutes", "lots");
    });
    const auto expiry = [&](const wire::Value& input) {
        const std::string id = create(input).find("order_id")->as_text();
        return shop_.store().with(
            [&](store::Database& db) { return shop::find_order(db, id)->expires_at; });
    };
    EXPECT_EQ(expiry(wechat_request(1, 1)), kT0 + 5 * kMinute);
    EXPECT_EQ(expiry(crypto(wechat_request(1, 1), "usdttrc20")), kT0 + 20 * kMinute);
}

// Fifteen lines at $0.40 cost $6.00, stored as 600 cents and asked as 6.0 USDT. The currency is
// accepted in upper case and answered in lower case. TRC20 gets a 34-character address starting
// with T, no memo and no QR address.
TEST_F(OrderRequests, ACryptoOrderOfASocialVariantIsPricedInDollars) {
    shop_.set_now(kT0 + 1234);
    const wire::Value answer = create(crypto(social(15, wire::Value("41")), "USDTTRC20"));
    EXPECT_EQ(answer.find("pay_currency")->as_text(), "usdttrc20");
    EXPECT_EQ(answer.find("pay_network")->as_text(), "TRC20");
    EXPECT_DOUBLE_EQ(answer.find("pay_amount")->as_number(), 6.0);
    EXPECT_TRUE(answer.find("pay_address")->as_text().starts_with("T"));
    EXPECT_EQ(answer.find("pay_address")->as_text().size(), 34U);
    EXPECT_TRUE(answer.find("payin_extra_id")->is(wire::Kind::Null));
    // Expiry counts from this order's own creation time, so the 1234 ms offset still leaves a
    // whole 1 200 seconds.
    EXPECT_EQ(answer.find("remaining_seconds")->as_number(), 20 * 60);
    EXPECT_EQ(answer.find("qrcode_url"), nullptr);

    const shop::Order order = *shop_.store().with([&](store::Database& db) {
        return shop::find_order(db, answer.find("order_id")->as_text());
    });
    EXPECT_EQ(order.payment_usd_cents, 600);
    EXPECT_EQ(order.unit_fen, 268) << "$0.40 at 6.7 yuan per dollar";
    EXPECT_EQ(order.variant_id, 41);
    EXPECT_EQ(order.subcategory, "Fresh");
}

// XRP needs a memo, answered as a 9-character text in payin_extra_id, next to an address starting
// with r.
TEST_F(OrderRequests, ANetworkThatNeedsAMemoGetsOne) {
    const wire::Value answer = create(crypto(wechat_request(1, 5), "xrp"));
    const wire::Value* memo = answer.find("payin_extra_id");
    ASSERT_TRUE(memo->is(wire::Kind::String));
    EXPECT_EQ(memo->as_text().size(), 9U);
    EXPECT_TRUE(answer.find("pay_address")->as_text().starts_with("r"));
    // ¥49.50 at 6.7 is $7.39; at $0.55 an XRP that is 13.436364 rounded up.
    EXPECT_DOUBLE_EQ(answer.find("pay_amount")->as_number(), 13.436364);
}

// The token lookup is replaced on the runtime: "good-token" maps to customer 7, and any other
// token maps to none. An order sent with a stale token is still created, just without a customer.
TEST_F(OrderRequests, ASignedInBuyersOrderJoinsTheirHistory) {
    shop_.runtime().customer_for_token = [](store::Database&, std::string_view token,
                                            std::int64_t) -> std::optional<std::int64_t> {
        return token == "good-token" ? std::optional<std::int64_t>(7) : std::nullopt;
    };
    const auto customer = [&](const std::string& token) {
        const std::string id =
            create(with(wechat_request(1, 1), "sessionToken", wire::Value(token)))
                .find("order_id")
                ->as_text();
        return shop_.store().with(
            [&](store::Database& db) { return shop::find_order(db, id)->customer_id; });
    };
    EXPECT_EQ(customer("good-token"), 7);
    EXPECT_EQ(customer("stale-token"), std::nullopt);
}

struct EmailCase {
    std::string email;
    bool valid;
};

class OrderEmails : public ::testing::TestWithParam<EmailCase> {};

// is_order_email is checked directly, without the fixture or any order being made.
TEST_P(OrderEmails, FollowTheReceiptAddressRule) {
    EXPECT_EQ(shop::is_order_email(GetParam().email), GetParam().valid) << GetParam().email;
}

// Accepted: letters, dots, + % _ - in the local part, hyphenated subdomains and long top-level
// domains such as museum. Refused: no local part, a dotless host, a one-letter or digit-bearing
// top-level domain, spaces, a second @, angle brackets and non-ASCII text.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderEmails,
    ::testing::Values(
        EmailCase{"a@b.cn", true}, EmailCase{"first.last+shop@mail.example.com", true},
        EmailCase{"x_y%z-1@sub-domain.co", true}, EmailCase{"user@studio.museum", true},
        EmailCase{"@b.cn", false}, EmailCase{"a@localhost", false}, EmailCase{"a@b.c", false},
        EmailCase{"a@b.c0m", false}, EmailCase{"a b@c.cn", false}, EmailCase{"a@b@c.cn", false},
        EmailCase{"<a>@c.cn", false}, EmailCase{"用户@例子.cn", false}));

}  // namespace
}  // namespace lumora::testing
