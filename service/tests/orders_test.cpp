// Orders as a state machine: waiting, paid and delivered, processing,
// failed, timed out; and the order numbers that open them.
#include "shop/orders.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "shop/orders_random.hpp"
#include "shop/orders_sweeper.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {
namespace {

// The lifetime every placed order gets: 15 minutes.
constexpr std::int64_t kWindow = 15 * kMinute;
// Under demo_, a paid manual order is delivered this many milliseconds after payment and not a
// millisecond sooner.
constexpr std::int64_t kFulfil = 5000;

// Each test gets a fresh store holding product 1, with five automatic lines, and product 2, with
// three manual lines.
class OrderStateMachine : public ::testing::Test {
protected:
    // Runs f inside store_.with and passes its result back, so each helper reads or writes through
    // one call.
    template <class F>
    auto db(F&& f) {
        return store_.with(std::forward<F>(f));
    }

    void SetUp() override {
        db([](store::Database& d) {
            add_product(d, {.id = 1});
            add_lines(d, {1, std::nullopt}, "auto", 5);
            add_product(d, {.id = 2, .manual = true});
            add_lines(d, {2, std::nullopt}, "hand", 3);
        });
    }

    // Creates an order at time at with a 15-minute lifetime and ¥9.90 a unit; only product 2 is
    // marked manual. When create_order refuses, the EXPECT records it and an empty id is returned.
    std::string place(std::int64_t product, std::int64_t num, std::int64_t at = kT0) {
        shop::NewOrder order;
        order.pool = {product, std::nullopt};
        order.num = num;
        order.email = "buyer@example.com";
        order.unit_fen = 990;
        order.payment = "微信";
        order.manual_delivery = product == 2;
        order.lifetime_ms = kWindow;
        const auto created =
            db([&](store::Database& d) { return shop::create_order(d, order, at); });
        EXPECT_TRUE(created);
        return created ? created->order_id : "";
    }

    // refresh_order applies whatever the time and policy call for, such as timeout, demo settling
    // or demo fulfilment, before returning the order. The dereference requires the order to exist.
    shop::Order refreshed(const std::string& id, std::int64_t at,
                          const shop::SettlementPolicy& policy = {}) {
        return *db([&](store::Database& d) { return shop::refresh_order(d, id, at, policy); });
    }

    std::int64_t available(std::int64_t product) {
        return db([&](store::Database& d) {
            return shop::available_stock(d, {product, std::nullopt});
        });
    }

    shop::PayOutcome pay(const std::string& id, std::int64_t at,
                         const shop::SettlementPolicy& policy = {}) {
        return db([&](store::Database& d) { return shop::pay_order(d, id, at, policy); });
    }

    // ":memory:" gives each fixture its own empty in-memory database, so no state passes between
    // tests.
    store::Store store_ = store::Store::open(":memory:");
    // Settles unpaid orders 20 s after creation and fulfils manual ones 5 s after payment. Tests
    // that pass {} get no timed settling or fulfilment; only timeout still happens with time.
    const shop::SettlementPolicy demo_{.auto_settle_after_ms = 20'000, .fulfil_after_ms = kFulfil};
};

// One millisecond before the window ends the order still waits, holds 2 of 5 lines and expires
// exactly at kT0 + kWindow.
TEST_F(OrderStateMachine, ACreatedOrderWaitsWithItsStockReserved) {
    const std::string id = place(1, 2);
    const shop::Order order = refreshed(id, kT0 + kWindow - 1);
    EXPECT_EQ(order.status, shop::kWaiting);
    EXPECT_EQ(order.kami, "");
    EXPECT_FALSE(order.fulfill_status);
    EXPECT_EQ(order.expires_at, kT0 + kWindow);
    EXPECT_EQ(available(1), 3);
}

// Paying product 1 delivers both held lines in the same step. A second pay reports AlreadyPaid,
// and the lines stay sold, so availability stays 3.
TEST_F(OrderStateMachine, PayingDeliversTheReservedCredentialsAtOnce) {
    const std::string id = place(1, 2);
    EXPECT_EQ(pay(id, kT0 + kMinute), shop::PayOutcome::Paid);
    const shop::Order order = refreshed(id, kT0 + kMinute);
    EXPECT_EQ(order.status, shop::kPaid);
    EXPECT_EQ(order.fulfill_status, "delivered");
    EXPECT_EQ(order.kami, "auto-1----pw1\nauto-2----pw2");
    EXPECT_EQ(order.paid_at, kT0 + kMinute);
    EXPECT_EQ(pay(id, kT0 + 2 * kMinute), shop::PayOutcome::AlreadyPaid);
    EXPECT_EQ(available(1), 3);
}

// Under demo_ the order stays processing with no credentials at 4 999 ms after payment, and is
// delivered both lines at 5 000 ms.
TEST_F(OrderStateMachine, ManualDeliveryProcessesThenDelivers) {
    const std::string id = place(2, 2);
    ASSERT_EQ(pay(id, kT0 + kMinute, demo_), shop::PayOutcome::Paid);

    const shop::Order processing = refreshed(id, kT0 + kMinute + kFulfil - 1, demo_);
    EXPECT_EQ(processing.status, shop::kPaid);
    EXPECT_EQ(processing.fulfill_status, "processing");
    EXPECT_EQ(processing.kami, "");

    const shop::Order delivered = refreshed(id, kT0 + kMinute + kFulfil, demo_);
    EXPECT_EQ(delivered.fulfill_status, "delivered");
    EXPECT_EQ(delivered.kami, "hand-1----pw1\nhand-2----pw2");
}

// With the default policy, processing lasts even a day later until complete_processing delivers
// the line.
TEST_F(OrderStateMachine, WithoutADemoPolicyProcessingWaitsForStaff) {
    const std::string id = place(2, 1);
    ASSERT_EQ(pay(id, kT0 + kMinute), shop::PayOutcome::Paid);
    EXPECT_EQ(refreshed(id, kT0 + 24 * 60 * kMinute).fulfill_status, "processing");
    EXPECT_TRUE(db([&](store::Database& d) { return shop::complete_processing(d, id, kT0); }));
    EXPECT_EQ(refreshed(id, kT0).kami, "hand-1----pw1");
}

// fail_processing marks the order failed and returns both held lines, so availability goes from 1
// back to 3. A second call returns false because the order is no longer processing.
TEST_F(OrderStateMachine, GivingUpOnProcessingFailsAndHandsStockBack) {
    const std::string id = place(2, 2);
    ASSERT_EQ(pay(id, kT0 + kMinute), shop::PayOutcome::Paid);
    EXPECT_EQ(available(2), 1);
    EXPECT_TRUE(db([&](store::Database& d) { return shop::fail_processing(d, id, kT0); }));
    const shop::Order order = refreshed(id, kT0 + 2 * kMinute);
    EXPECT_EQ(order.status, shop::kPaid);
    EXPECT_EQ(order.fulfill_status, "failed");
    EXPECT_EQ(order.kami, "");
    EXPECT_EQ(available(2), 3);
    EXPECT_FALSE(db([&](store::Database& d) { return shop::fail_processing(d, id, kT0); }));
}

// With a held line gone, the timed fulfilment fails instead of delivering one of two, and the
// surviving held line returns: 3 lines less the deleted one leaves 2 available.
TEST_F(OrderStateMachine, ProcessingFailsWhenReservedLinesWentMissing) {
    const std::string id = place(2, 2);
    ASSERT_EQ(pay(id, kT0 + kMinute, demo_), shop::PayOutcome::Paid);
    // Staff withdraw one held line from the pool while the order is prepared.
    db([](store::Database& d) {
        // Deletes the lowest-id reserved line; no other order exists, so it is one of the two this
        // order holds.
        d.execute(
            "DELETE FROM stock_items WHERE id = (SELECT MIN(id) FROM stock_items"
            " WHERE state = 'reserved')");
    });
    const shop::Order order = refreshed(id, kT0 + kMinute + kFulfil, demo_);
    EXPECT_EQ(order.fulfill_status, "failed");
    EXPECT_EQ(order.kami, "") << "a partial delivery must not look complete";
    EXPECT_EQ(available(2), 2);
}

// Holding four of five leaves 1 available. At exactly kT0 + kWindow the order times out and all 5
// lines return, and a later payment reports TimedOut.
TEST_F(OrderStateMachine, AnUnpaidOrderTimesOutAndReleasesItsStock) {
    const std::string id = place(1, 4);
    EXPECT_EQ(available(1), 1);
    const shop::Order order = refreshed(id, kT0 + kWindow);
    EXPECT_EQ(order.status, shop::kTimedOut);
    EXPECT_EQ(available(1), 5);
    EXPECT_EQ(pay(id, kT0 + kWindow + 1), shop::PayOutcome::TimedOut);
}

// A payment at the expiry instant is already too late: pay_order times the order out itself and
// releases its line.
TEST_F(OrderStateMachine, APaymentAfterTheWindowTimesTheOrderOut) {
    const std::string id = place(1, 1);
    EXPECT_EQ(pay(id, kT0 + kWindow), shop::PayOutcome::TimedOut);
    EXPECT_EQ(refreshed(id, kT0 + kWindow).status, shop::kTimedOut);
    EXPECT_EQ(available(1), 5);
}

// settle_after is the demo auto-settle delay, read_at the time of the refresh, and status the
// expected result.
struct SettleCase {
    std::string name;
    std::int64_t settle_after;
    std::int64_t read_at;
    int status;
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class OrderDemoSettlement : public OrderStateMachine,
                            public ::testing::WithParamInterface<SettleCase> {};

// Orders are placed at kT0 with no fulfilment delay. A refresh settles once kT0 + settle_after has
// passed, even when it reads after the window; a settle time beyond the 15-minute window times the
// order out instead.
TEST_P(OrderDemoSettlement, SettlesOnlyWhenDueWithinTheWindow) {
    const SettleCase& c = GetParam();
    const std::string id = place(1, 1);
    const shop::Order order = refreshed(
        id, c.read_at, {.auto_settle_after_ms = c.settle_after, .fulfil_after_ms = std::nullopt});
    EXPECT_EQ(order.status, c.status);
}

// In the last row, settling is due at 20 minutes but the window closed at 15, so the read at 21
// minutes finds the order timed out.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderDemoSettlement,
    ::testing::Values(SettleCase{"NotYet", 20'000, kT0 + 19'999, shop::kWaiting},
                      SettleCase{"Due", 20'000, kT0 + 20'000, shop::kPaid},
                      SettleCase{"DueButReadLate", 20'000, kT0 + kWindow + kMinute, shop::kPaid},
                      SettleCase{"DueOnlyAfterTheWindow", 20 * kMinute, kT0 + 21 * kMinute,
                                 shop::kTimedOut}),
    [](const auto& info) { return info.param.name; });

// stale expires at kT0 + 15 min, while fresh and manual were placed at 10 min. A sweep at 15 min
// with no auto-settle moves two: stale times out, and manual, paid at 11 min, is delivered since 5
// 000 ms have passed, while fresh keeps waiting. A second sweep moves none.
TEST_F(OrderStateMachine, ASweepMovesEveryDueOrderWithoutAnyoneReading) {
    const std::string stale = place(1, 2);
    const std::string fresh = place(1, 1, kT0 + 10 * kMinute);
    const std::string manual = place(2, 1, kT0 + 10 * kMinute);
    ASSERT_EQ(pay(manual, kT0 + 11 * kMinute, demo_), shop::PayOutcome::Paid);

    const std::int64_t at = kT0 + kWindow;
    const shop::SettlementPolicy no_settling{.auto_settle_after_ms = std::nullopt,
                                             .fulfil_after_ms = kFulfil};
    EXPECT_EQ(db([&](store::Database& d) { return shop::sweep_orders(d, at, no_settling); }), 2);

    const auto status = [&](const std::string& id) {
        return db([&](store::Database& d) { return shop::find_order(d, id); });
    };
    EXPECT_EQ(status(stale)->status, shop::kTimedOut);
    EXPECT_EQ(status(fresh)->status, shop::kWaiting);
    EXPECT_EQ(status(manual)->fulfill_status, "delivered");
    EXPECT_EQ(db([&](store::Database& d) { return shop::sweep_orders(d, at, no_settling); }), 0);
}

// The sweeper runs every 10 ms with its clock fixed at the window's end. Its passes time the order
// out and return all five lines without anyone calling refresh.
TEST_F(OrderStateMachine, TheSweeperThreadReleasesForgottenOrders) {
    const std::string id = place(1, 5);
    auto runtime = std::make_shared<shop::OrderRuntime>();
    runtime->clock = [] { return kT0 + kWindow; };
    shop::OrderSweeper sweeper(store_, runtime, std::chrono::milliseconds(10));
    // Waits for the outcome, not for a time: the bound only keeps a broken
    // sweeper from hanging the suite.
    for (int i = 0; i < 500 && available(1) < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stopped before the checks, so no sweep runs alongside the final reads.
    sweeper.stop();
    EXPECT_EQ(available(1), 5);
    // Even a refresh at kT0, inside the window, reports timed out, because the sweep has already
    // written that status.
    EXPECT_EQ(refreshed(id, kT0).status, shop::kTimedOut);
}

// Six lines asked of five: create_order returns empty, writes no order row and leaves all five
// lines available.
TEST_F(OrderStateMachine, NothingIsWrittenWhenThePoolIsShort) {
    shop::NewOrder order;
    order.pool = {1, std::nullopt};
    order.num = 6;
    order.email = "buyer@example.com";
    order.payment = "微信";
    order.lifetime_ms = kWindow;
    EXPECT_FALSE(db([&](store::Database& d) { return shop::create_order(d, order, kT0); }));
    EXPECT_EQ(db([](store::Database& d) {
                  store::Statement q = d.prepare("SELECT COUNT(*) FROM orders");
                  q.step();
                  return q.column_int(0);
              }),
              0);
    EXPECT_EQ(available(1), 5);
}

TEST(OrderNumbers, AreLongUnguessableAndUnique) {
    std::set<std::string> seen;
    std::map<char, int> symbols;
    constexpr int kDraws = 2000;
    for (int i = 0; i < kDraws; ++i) {
        const std::string number = shop::new_order_number();
        ASSERT_EQ(number.size(), 24U);
        for (const char c : number) {
            ASSERT_NE(shop::kOrderNumberAlphabet.find(c), std::string_view::npos) << number;
            ++symbols[c];
        }
        seen.insert(number);
    }
    // Any repeat among the 2000 draws would leave the set smaller than kDraws.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kDraws));
    // 48 000 symbols over 32: each should turn up about 1 500 times.
    EXPECT_EQ(symbols.size(), shop::kOrderNumberAlphabet.size());
    // The size check above means every symbol appeared at least once. Each count must then stay
    // within 300 of the expected 1 500.
    for (const auto& [symbol, count] : symbols) {
        EXPECT_GT(count, 1200) << symbol;
        EXPECT_LT(count, 1800) << symbol;
    }
}

}  // namespace
}  // namespace lumora::testing
