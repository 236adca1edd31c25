// Recharges over HTTP: the settle path answers only the owner, and four
// paths racing for the same payment credit it once.
#include <gtest/gtest.h>

#include <exception>
#include <latch>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "recharge_fixture.hpp"
#include "running_service.hpp"

namespace lumora::testing {
namespace {

TEST_F(RechargeTest, TheSettlePathAnswersOnlyTheOwner) {
    const std::string owner = token_for("ann@example.com");
    const std::string stranger = token_for("bo@example.com");
    const std::string id = create(owner, 20).find("order_id")->as_text();
    // false starts the service without the demo routes, which the pay path below relies on to
    // answer 404.
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false);
    // Returns the status and the parsed body together, so whole answers can be compared.
    const auto settle = [&](const nlohmann::json& body) {
        const httplib::Result result = service.post("/api/recharge/settle", body);
        EXPECT_TRUE(result);
        return std::pair{result->status, nlohmann::json::parse(result->body)};
    };

    EXPECT_EQ(settle({{"sessionToken", owner}, {"orderId", id}}),
              std::pair(200, nlohmann::json({{"ok", true}, {"status", 0}})));
    // A stranger's answer must equal, in both status and body, the answer for an unknown id, so it
    // reveals nothing about whether the recharge exists.
    const auto foreign = settle({{"sessionToken", stranger}, {"orderId", id}});
    EXPECT_EQ(foreign.first, 404);
    EXPECT_EQ(foreign, settle({{"sessionToken", owner}, {"orderId", "NOSUCHRECHARGE"}}));
    // An empty or missing token gives 401, and a missing orderId gives 400.
    EXPECT_EQ(settle({{"sessionToken", ""}, {"orderId", id}}).first, 401);
    EXPECT_EQ(settle({{"orderId", id}}).first, 401);
    EXPECT_EQ(settle({{"sessionToken", owner}}).first, 400);
    // The provider's stand-in exists only in a demo run.
    EXPECT_EQ(service.post("/api/dev/recharges/pay", {{"orderId", id}})->status, 404);
    // None of these calls credited the recharge, so it is still waiting.
    EXPECT_EQ(status(owner, id), shop::kWaiting);
}

TEST_F(RechargeTest, TheDemoListsACustomersRechargesNewestFirst) {
    const std::string ann = token_for("ann@example.com");
    const std::string first = create(ann, 20).find("order_id")->as_text();
    const std::string second = create(ann, 30).find("order_id")->as_text();
    // Bo's recharge must not show up in Ann's list.
    create(token_for("bo@example.com"), 40);
    const RunningService demo(shop_.store(), shop_.router(), shop_.runtime_ptr(), true);
    const auto listed = [&](const std::string& email) {
        const httplib::Result result = demo.client().Get("/api/dev/recharges?email=" + email);
        EXPECT_TRUE(result);
        std::vector<std::pair<std::string, std::int64_t>> ids;
        const nlohmann::json answer = nlohmann::json::parse(result->body);
        for (const auto& r : answer.at("recharges")) {
            ids.emplace_back(r.at("orderId").get<std::string>(),
                             r.at("amountCents").get<std::int64_t>());
        }
        return ids;
    };

    using Listed = std::vector<std::pair<std::string, std::int64_t>>;
    // The email in a different case still finds Ann. The newest recharge comes first, and amounts
    // are in cents, so $30 shows as 3000.
    EXPECT_EQ(listed("Ann@Example.com"), (Listed{{second, 3000}, {first, 2000}}));
    // An unknown email gives an empty list, not an error.
    EXPECT_EQ(listed("nobody@example.com"), Listed{});
    EXPECT_EQ(demo.client().Get("/api/dev/recharges")->status, 400);
    const RunningService plain(shop_.store(), shop_.router(), shop_.runtime_ptr(), false);
    // Without the demo flag the listing does not exist, even for a valid, encoded email.
    EXPECT_EQ(plain.client().Get("/api/dev/recharges?email=ann%40example.com")->status, 404);
}

// Listed as the first base so that dir is built before RechargeTest's constructor calls db_path.
struct RaceFolder {
    TempDir dir;
    std::string db_path() const { return (dir.path() / "race.db").string(); }
};

// Four paths notice the same payment at once, each through its own
// connection to the store, as separate processes would.
class RechargeRace : private RaceFolder, public RechargeTest {
protected:
    RechargeRace() : RechargeTest(db_path()) {}

    // Each call opens a separate connection to the same database file.
    store::Store open_store() { return store::Store::open(db_path()); }
};

TEST_F(RechargeRace, CreditsExactlyOnceWhoeverNoticesFirst) {
    constexpr int kRounds = 12;
    constexpr std::int64_t kCents = 1000;
    // Every path may see the payment: the demo delay has run out, and the
    // demo control reports it too.
    shop_.runtime().policy.auto_settle_after_ms = 1000;
    const std::string token = token_for("race@example.com");
    std::vector<std::string> ids;
    // Twelve $10 recharges, each worth 1000 cents.
    for (int i = 0; i < kRounds; ++i) {
        ids.push_back(create(token, 10).find("order_id")->as_text());
    }
    shop_.set_now(kT0 + 2000);

    // The status path uses shop_'s own store, and each of the other three paths gets a separate
    // connection.
    store::Store settle_store = open_store();
    store::Store pay_store = open_store();
    store::Store sweep_store = open_store();
    const RunningService settle_service(settle_store, shop_.router(), shop_.runtime_ptr(), true);
    const RunningService pay_service(pay_store, shop_.router(), shop_.runtime_ptr(), true);

    for (const std::string& id : ids) {
        // A fresh latch each round holds all four threads until each has arrived, so they start
        // together.
        std::latch start(4);
        std::vector<std::thread> paths;
        // A path that fails must fail the test, not end the program.
        const auto path = [&](auto body) {
            // start is captured by reference and body by copy; body's own captures refer to this
            // round's id and to services that outlive the joins.
            paths.emplace_back([&start, body] {
                start.arrive_and_wait();
                try {
                    body();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            });
        };
        // A status read may itself credit the recharge, since the delay has passed.
        path([&] { status(token, id); });
        path([&] {
            const auto settled = settle_service.post("/api/recharge/settle",
                                                     {{"sessionToken", token}, {"orderId", id}});
            EXPECT_TRUE(settled && settled->status == 200);
        });
        path([&] {
            const auto paid = pay_service.post("/api/dev/recharges/pay", {{"orderId", id}});
            // 409 is accepted because another path may have paid first.
            EXPECT_TRUE(paid && (paid->status == 200 || paid->status == 409));
        });
        path([&] {
            sweep_store.with([&](store::Database& d) {
                return shop::sweep_recharges(d, shop_.now(), shop_.runtime().policy);
            });
        });
        // All paths finish before the round's outcome is checked.
        for (std::thread& running : paths) {
            running.join();
        }
        // The id is streamed so that a failure names its round.
        EXPECT_EQ(status(token, id), shop::kPaid) << id;
    }
    // 12 × 1000 gives 12000 cents and 12 ledger rows, one per recharge; the distinct count below
    // rules out two rows for one recharge.
    EXPECT_EQ(balance("race@example.com"), kRounds * kCents);
    EXPECT_EQ(ledger_rows(), kRounds);
    db([&](store::Database& d) {
        store::Statement sum = d.prepare(
            "SELECT COUNT(DISTINCT recharge_id), SUM(delta_cents) FROM ledger WHERE type = "
            "'recharge'");
        sum.step();
        EXPECT_EQ(sum.column_int(0), kRounds);
        EXPECT_EQ(sum.column_int(1), kRounds * kCents);
    });
}

}  // namespace
}  // namespace lumora::testing
