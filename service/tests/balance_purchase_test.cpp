// Buying from the balance: one transaction moves the money, the stock, the
// order and the ledger row, whatever the page sends and however often.
#include "shop/balance_purchase.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "recharge_fixture.hpp"
#include "running_service.hpp"
#include "shop/ledger.hpp"
#include "shop/orders.hpp"

namespace lumora::testing {
namespace {

constexpr const char* kBuyer = "buyer@example.com";

// Listed as a private base before RechargeTest. Bases are built in declaration order, so the
// temporary folder exists before RechargeTest's constructor receives db_path().
struct ShopFolder {
    TempDir dir;
    std::string db_path() const { return (dir.path() / "shop.db").string(); }
};

// Social product 5 (type "Fresh": at least 2, in steps of 2; variant 501 at
// $1.50, at most 6 per order, 10 lines), product 6 (variant 601 at $2.50, 3
// lines) and product 7 delivered by hand (¥9.90, 2 lines); the buyer holds
// $20.00. The store is a file, so that racing requests can each have their
// own connection, as separate processes would.
class BalancePurchase : private ShopFolder, public RechargeTest {
protected:
    // Seeds the catalogue described above and credits 2000 cents. The token is taken first so that
    // every buy in the tests runs as kBuyer.
    BalancePurchase() : RechargeTest(db_path()) {
        token_ = token_for(kBuyer);
        db([&](store::Database& d) {
            add_social(d, 5, "Fresh", 2, 2, {{.id = 501, .sell_cents = 150, .max_per_order = 6}});
            add_lines(d, {5, 501}, "ig", 10);
            add_social(d, 6, "Aged", 1, 1, {{.id = 601, .sell_cents = 250}});
            add_lines(d, {6, 601}, "old", 3);
            add_product(d, {.id = 7, .manual = true});
            add_lines(d, {7, std::nullopt}, "hand", 2);
            credit(d, 2000);
        });
    }

    // Moves the buyer's balance through an "adjust" ledger row instead of writing the balance
    // directly, so the ledger sum keeps matching it. A negative amount takes money away, which the
    // race test uses to reset the balance.
    static void credit(store::Database& d, std::int64_t cents) {
        shop::move_balance(d,
                           {.customer_id = shop::find_customer_by_email(d, kBuyer)->id,
                            .type = "adjust",
                            .delta_cents = cents,
                            .memo = std::nullopt,
                            .recharge_id = std::nullopt,
                            .order_ref = std::nullopt},
                           kT0);
    }

    // The variant is only set when one is given. Product 7, delivered by hand, is bought without
    // one.
    static wire::Value choice(std::int64_t product, std::optional<std::int64_t> variant,
                              std::int64_t num) {
        wire::Value input = input_object({{"product_id", wire::Value(product)},
                                          {"num", wire::Value(num)},
                                          {"locale", wire::Value("zh")}});
        if (variant) {
            input.set_member("variantExternalId", wire::Value(*variant));
        }
        return input;
    }

    // The purchase carries the token, the input, the optional key and the input's JSON text. It
    // runs on whichever store is passed in, so racing threads can each use their own connection.
    // Price and policy come from the shop's clock and runtime.
    shop::PlainAnswer buy(store::Store& store, const wire::Value& what,
                          std::optional<std::string> key = std::nullopt) {
        const shop::BalancePurchase purchase{token_, what, std::move(key),
                                             wire::to_json(what).dump()};
        return store.with([&](store::Database& d) {
            return shop::buy_with_balance(d, purchase, shop_.now(), shop_.runtime().policy);
        });
    }
    shop::PlainAnswer buy(const wire::Value& what, std::optional<std::string> key = std::nullopt) {
        return buy(shop_.store(), what, std::move(key));
    }

    // Runs a query that returns one number and reads its first column.
    std::int64_t count(const std::string& sql) {
        return db([&](store::Database& d) {
            store::Statement query = d.prepare(sql);
            query.step();
            return query.column_int(0);
        });
    }

    // The balance never drifts from its ledger.
    void expect_ledger_adds_up() {
        EXPECT_EQ(count("SELECT SUM(delta_cents) FROM ledger"), balance(kBuyer));
        EXPECT_GE(balance(kBuyer), 0);
    }

    // Opens another connection to the same database file, as a separate process would.
    store::Store open_store() { return store::Store::open(db_path()); }

    std::string token_;
};

// 4 × 150 = 600 cents leave the balance at the moment the order is paid, with no processing step.
// The delivery holds the first four "ig" lines joined by newlines, and one purchase row points at
// the order.
TEST_F(BalancePurchase, ChargesTheCatalogueTotalAndDeliversInOneStep) {
    const shop::PlainAnswer answer = buy(choice(5, 501, 4));
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body.at("processing"), false);
    EXPECT_EQ(balance(kBuyer), 2000 - 4 * 150);
    expect_ledger_adds_up();

    const std::string id = answer.body.at("order_id");
    const shop::Order order = *db([&](store::Database& d) { return shop::find_order(d, id); });
    EXPECT_EQ(order.status, shop::kPaid);
    EXPECT_EQ(order.payment, "balance");
    EXPECT_EQ(order.payment_usd_cents, 600);
    EXPECT_EQ(order.email, kBuyer);
    EXPECT_EQ(order.kami, "ig-1----pw1\nig-2----pw2\nig-3----pw3\nig-4----pw4");
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM ledger WHERE type = 'purchase' AND order_ref IS NOT NULL"), 1);
}

TEST_F(BalancePurchase, HandDeliveryIsPaidAndProcessing) {
    const shop::PlainAnswer answer = buy(choice(7, std::nullopt, 1));
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body.at("processing"), true);
    // ¥9.90 at 6.7 yuan per dollar.
    EXPECT_EQ(balance(kBuyer), 2000 - 148);
}

// Two hand-delivered items cost 2 × 148 = 296 cents. After one reserved line is deleted, the first
// completion reports a change and refunds the money. A second completion, or a failure afterwards,
// reports none, so the money returns only once.
TEST_F(BalancePurchase, AFailedDeliveryRefundsOnce) {
    const std::string id = buy(choice(7, std::nullopt, 2)).body.at("order_id");
    EXPECT_EQ(balance(kBuyer), 2000 - 296);
    // Staff withdrew one reserved line: the delivery fails as a whole.
    db([](store::Database& d) {
        d.execute("DELETE FROM stock_items WHERE secret LIKE 'hand-1%'");
    });
    // Wrapped in a lambda so the very same completion can be tried twice.
    const auto finish = [&] {
        return db([&](store::Database& d) { return shop::complete_processing(d, id, kT0); });
    };
    EXPECT_TRUE(finish());
    EXPECT_FALSE(finish());
    EXPECT_FALSE(db([&](store::Database& d) { return shop::fail_processing(d, id, kT0); }));

    EXPECT_EQ(balance(kBuyer), 2000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledger WHERE type = 'refund'"), 1);
    EXPECT_EQ(db([&](store::Database& d) { return shop::find_order(d, id)->fulfill_status; }),
              "refunded");
    expect_ledger_adds_up();
    // The store itself refuses a second refund row for the order.
    EXPECT_THROW(db([&](store::Database& d) {
                     const shop::Order order = *shop::find_order(d, id);
                     shop::move_balance(d,
                                        {.customer_id = *order.customer_id,
                                         .type = "refund",
                                         .delta_cents = 1,
                                         .memo = std::nullopt,
                                         .recharge_id = std::nullopt,
                                         .order_ref = order.row_id},
                                        kT0);
                 }),
                 store::StoreError);
}

// Seven more lines bring product 6 to 10 in stock, so a refusal of 9 items can only come from
// money: 9 × 250 = 2250 cents, above the 2000 held. No order is written and no line leaves the
// available state.
TEST_F(BalancePurchase, WithoutEnoughMoneyNothingHappens) {
    db([](store::Database& d) { add_lines(d, {6, 601}, "more", 7); });
    const shop::PlainAnswer answer = buy(choice(6, 601, 9));  // $22.50
    EXPECT_EQ(answer.status, 402);
    EXPECT_EQ(answer.body.at("code"), "insufficient_balance");
    EXPECT_EQ(balance(kBuyer), 2000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_items WHERE state <> 'available'"), 0);
}

// A quantity that the catalogue rules refuse for one product and variant.
struct QuantityCase {
    const char* name;
    std::int64_t product;
    std::int64_t variant;
    std::int64_t num;
};

class BalanceQuantity : public BalancePurchase,
                        public ::testing::WithParamInterface<QuantityCase> {};

// These refusals are thrown as rpc::Error rather than returned as a status, and they happen before
// any charge or order is written.
TEST_P(BalanceQuantity, IsRefusedWithoutCharging) {
    const QuantityCase& c = GetParam();
    EXPECT_THROW(buy(choice(c.product, c.variant, c.num)), rpc::Error);
    EXPECT_EQ(balance(kBuyer), 2000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);
}

// Against product 5's rules, 1 is under the minimum of 2, 3 is off the step of 2 and 8 is over the
// order maximum of 6. Asking for 4 of product 6 exceeds its 3 lines.
INSTANTIATE_TEST_SUITE_P(Table, BalanceQuantity,
                         ::testing::Values(QuantityCase{"BelowTheMinimum", 5, 501, 1},
                                           QuantityCase{"OffTheStep", 5, 501, 3},
                                           QuantityCase{"AboveTheOrderMaximum", 5, 501, 8},
                                           QuantityCase{"AboveTheStock", 6, 601, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each round leaves exactly 300 cents for two purchases of 250 each. Exactly one purchase may
// succeed, leaving 50 cents. There are 2 × kRounds extra lines so that stock never decides the
// outcome.
TEST_F(BalancePurchase, TwoPurchasesRacingForTheLastFundsOneWins) {
    constexpr int kRounds = 6;
    db([](store::Database& d) { add_lines(d, {6, 601}, "more", 2 * kRounds); });
    for (int round = 0; round < kRounds; ++round) {
        // $3.00 left before each round, and each purchase costs $2.50.
        db([&](store::Database& d) {
            // The credit brings the balance to 300 from wherever it stands. In the first round
            // that is −1700 from 2000; in later rounds it is +250 from 50.
            credit(d, 300 - shop::find_customer_by_email(d, kBuyer)->balance_cents);
        });
        // Two separate connections, so the two purchases really compete inside the database
        // instead of queueing on one connection.
        std::vector<store::Store> stores;
        stores.push_back(open_store());
        stores.push_back(open_store());
        // The latch releases both threads at once, so their transactions overlap.
        std::latch start(2);
        std::vector<int> statuses(2);
        std::vector<std::thread> racers;
        racers.reserve(2);
        for (int i = 0; i < 2; ++i) {
            racers.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each thread writes only its own slot, so the vector needs no lock.
                statuses[i] = buy(stores[i], choice(6, 601, 1)).status;
            });
        }
        for (std::thread& racer : racers) {
            racer.join();
        }
        EXPECT_EQ(std::multiset<int>(statuses.begin(), statuses.end()),
                  (std::multiset<int>{200, 402}));
        EXPECT_EQ(balance(kBuyer), 50);
        expect_ledger_adds_up();
    }
    // One order per round shows that the losing purchase never left an order behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), kRounds);
}

// Repeating key-1 with the same input returns the first body unchanged and charges 2 × 150 once.
// The same key with a different quantity gets 422, not the stored answer. key-2 is a new purchase,
// for 600 in all.
TEST_F(BalancePurchase, ARepeatedKeyAnswersTheFirstOrderAndChargesOnce) {
    const shop::PlainAnswer first = buy(choice(5, 501, 2), "key-1");
    const shop::PlainAnswer again = buy(choice(5, 501, 2), "key-1");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(balance(kBuyer), 2000 - 300);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 1);
    // The same key for another purchase is not answered with this one.
    EXPECT_EQ(buy(choice(5, 501, 4), "key-1").status, 422);
    // Another key is another purchase.
    EXPECT_EQ(buy(choice(5, 501, 2), "key-2").status, 200);
    EXPECT_EQ(balance(kBuyer), 2000 - 600);
}

// Four connections send the same key at the same moment. All four get the identical answer that
// holds an order_id, with one order and one charge of 300.
TEST_F(BalancePurchase, ConcurrentRepeatsOfAKeyChargeOnce) {
    constexpr int kRepeats = 4;
    std::vector<store::Store> stores;
    stores.reserve(kRepeats);
    for (int i = 0; i < kRepeats; ++i) {
        stores.push_back(open_store());
    }
    std::latch start(kRepeats);
    std::vector<nlohmann::json> answers(kRepeats);
    std::vector<std::thread> repeats;
    repeats.reserve(kRepeats);
    for (int i = 0; i < kRepeats; ++i) {
        repeats.emplace_back([&, i] {
            start.arrive_and_wait();
            answers[i] = buy(stores[i], choice(5, 501, 2), "double-click").body;
        });
    }
    for (std::thread& repeat : repeats) {
        repeat.join();
    }
    for (const nlohmann::json& answer : answers) {
        EXPECT_EQ(answer, answers[0]);
    }
    EXPECT_TRUE(answers[0].contains("order_id"));
    EXPECT_EQ(balance(kBuyer), 2000 - 300);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 1);
    expect_ledger_adds_up();
}

// Over HTTP, as the order form sends it.
class BalancePath : public BalancePurchase {
protected:
    // The body as the order form sends it, in camelCase, with the subcategory and a session token
    // in place of the test's direct token.
    nlohmann::json request(std::int64_t num) const {
        return {{"sessionToken", token_}, {"productId", 5},           {"num", num},
                {"subcategory", "Fresh"}, {"variantExternalId", 501}, {"locale", "en"}};
    }
    httplib::Result post(const nlohmann::json& body, const httplib::Headers& headers = {}) {
        return service_.client().Post("/api/orders/balance", headers, body.dump(),
                                      "application/json");
    }
    // Serves HTTP over the fixture's store, so balance() and count() see what the requests wrote.
    RunningService service_{shop_.store(), shop_.router(), shop_.runtime_ptr(), false};
};

// The price fields added to the body have no effect. The charge is still the catalogue's 4 × 150 =
// 600 cents, not the 4 cents the page claims.
TEST_F(BalancePath, IgnoresThePagesPrices) {
    nlohmann::json body = request(4);
    body["price"] = 0.01;
    body["total"] = 0.04;
    body["sellPrice"] = 0.01;
    const httplib::Result answer = post(body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(balance(kBuyer), 2000 - 600);
    EXPECT_EQ(nlohmann::json::parse(answer->body).at("processing"), false);
}

// A missing token, a short one and a well-formed but unknown 64-character one are all refused with
// 401 "unauthorized", and none of them charges anything.
TEST_F(BalancePath, RefusesWithoutAValidSession) {
    for (const nlohmann::json& token :
         {nlohmann::json(nullptr), nlohmann::json("f00d"), nlohmann::json(std::string(64, 'a'))}) {
        nlohmann::json body = request(2);
        body["sessionToken"] = token;
        const httplib::Result answer = post(body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
        EXPECT_EQ(nlohmann::json::parse(answer->body).at("code"), "unauthorized");
    }
    EXPECT_EQ(balance(kBuyer), 2000);
}

// The key is read from the Idempotency-Key header, so two posts with the same key share one order
// and one 300 charge. Keys with a space, keys of 129 characters or keys of non-ASCII bytes are
// refused with 400 and charge nothing.
TEST_F(BalancePath, TakesTheIdempotencyKeyFromItsHeader) {
    const auto id_of = [](const httplib::Result& r) {
        return nlohmann::json::parse(r->body).at("order_id").get<std::string>();
    };
    const httplib::Result first = post(request(2), {{"Idempotency-Key", "a1b2-c3"}});
    const httplib::Result again = post(request(2), {{"Idempotency-Key", "a1b2-c3"}});
    ASSERT_TRUE(first && again);
    EXPECT_EQ(id_of(first), id_of(again));
    EXPECT_EQ(balance(kBuyer), 2000 - 300);

    for (const std::string& bad :
         {std::string("has space"), std::string(129, 'k'), std::string("\xe4\xb8\xad")}) {
        const httplib::Result refused = post(request(2), {{"Idempotency-Key", bad}});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << bad;
    }
    EXPECT_EQ(balance(kBuyer), 2000 - 300);
}

}  // namespace
}  // namespace lumora::testing
