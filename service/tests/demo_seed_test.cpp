// The demo data of a --demo run.
#include "shop/demo_seed.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "api/app_version.hpp"
#include "api/runtime_config.hpp"
#include "shop/account_history.hpp"
#include "shop/customers.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/demo_customer.hpp"
#include "shop/demo_data.hpp"
#include "shop/mail.hpp"
#include "shop/passwords.hpp"
#include "store/settings.hpp"
#include "test_support.hpp"

namespace lumora::shop {
namespace {

// Each top-level member is stored as a text setting, and the count written is returned. Booleans
// and numbers become their JSON text, and strings lose their quotes. The nested object is compared
// after parsing, so its spacing and key order don't matter.
TEST(StoreDemoSeed, FillsAnEmptyStoreWithTextValues) {
    store::Store store = store::Store::open(":memory:");
    const int written = seed_demo_settings(
        store, R"({"flag": true, "off": false, "n": 3, "obj": {"a": "b"}, "text": "万特利"})");

    EXPECT_EQ(written, 5);
    store.with([](store::Database& db) {
        EXPECT_EQ(store::get_setting(db, "flag"), "true");
        EXPECT_EQ(store::get_setting(db, "off"), "false");
        EXPECT_EQ(store::get_setting(db, "n"), "3");
        EXPECT_EQ(nlohmann::json::parse(*store::get_setting(db, "obj")),
                  nlohmann::json({{"a", "b"}}));
        EXPECT_EQ(store::get_setting(db, "text"), "万特利");
    });
}

// A store that already holds any setting is left as it was: 0 is written, and the one existing
// value stays.
TEST(StoreDemoSeed, LeavesAStoreWithSettingsAlone) {
    store::Store store = store::Store::open(":memory:");
    store.with([](store::Database& db) { store::put_setting(db, "app_version", "2.0.0"); });

    EXPECT_EQ(seed_demo_settings(store, demo_settings_json()), 0);
    store.with([](store::Database& db) {
        EXPECT_EQ(store::get_setting(db, "app_version"), "2.0.0");
        EXPECT_EQ(store::count_settings(db), 1);
    });
}

// Three inputs must raise std::invalid_argument: something that is not an object, truncated JSON,
// and a null member. After all three the store still holds no settings.
TEST(StoreDemoSeed, RefusesMalformedData) {
    store::Store store = store::Store::open(":memory:");
    EXPECT_THROW(seed_demo_settings(store, "[1]"), std::invalid_argument);
    EXPECT_THROW(seed_demo_settings(store, "{"), std::invalid_argument);
    EXPECT_THROW(seed_demo_settings(store, R"({"a": null})"), std::invalid_argument);
    store.with([](store::Database& db) { EXPECT_EQ(store::count_settings(db), 0); });
}

// The shipped demo settings must be enough for the release path and the runtime-config path to
// answer with real values.
TEST(StoreDemoSeed, TheShippedDemoAnswersTheReleaseAndRuntimePaths) {
    store::Store store = store::Store::open(":memory:");
    ASSERT_GT(seed_demo_settings(store, demo_settings_json()), 0);

    store.with([](store::Database& db) {
        const nlohmann::json release = api::app_version(db);
        EXPECT_EQ(release.at("version"), "1.7.4");
        EXPECT_TRUE(release.at("versions").is_object());
        EXPECT_TRUE(release.at("downloads").is_object());
        for (const auto& [os, address] : release.at("downloads").items()) {
            EXPECT_TRUE(address.is_string()) << os;
        }
        EXPECT_TRUE(release.at("notes").is_string());
        EXPECT_FALSE(release.at("notes").get<std::string>().empty());
        // The demo data sets a support handle, and it shows up in the published config.
        EXPECT_EQ(api::runtime_config(db),
                  lumora::testing::published_config({{"supportTelegram", "@lumora_support"}}));
        // An emptied setting sends no handle at all.
        store::put_setting(db, api::kSupportTelegramKey, "  ");
        // A value of only spaces counts as empty.
        EXPECT_EQ(api::runtime_config(db), lumora::testing::published_config());
    });
}

TEST(StoreDemoSeed, TheDemoCustomerHasAPasswordABalanceAndPagesOfHistory) {
    // The same fixed clock value goes to both seeders, so the run doesn't depend on the current
    // time.
    constexpr std::int64_t kNow = 1'750'000'000'000;
    store::Store store = store::Store::open(":memory:");
    ASSERT_GT(seed_demo_catalogue(store, demo_catalogue_json(), kNow), 0);
    const std::optional<DemoCredentials> demo = seed_demo_customer(store, kNow);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->email, "demo@lumora.example");
    // The credentials returned are the only place the test learns the password; it is then checked
    // against what the store holds.
    EXPECT_GE(demo->password.size(), 12U);

    store.with([&](store::Database& db) {
        const Customer customer = *find_customer_by_email(db, demo->email);
        EXPECT_TRUE(verify_password(demo->password, *stored_password(db, customer.id)));
        EXPECT_TRUE(customer.email_verified);

        // One query gives the number of entries, the sum of their deltas and the number of
        // distinct types. The sum must equal the stored balance.
        store::Statement ledger = db.prepare(
            "SELECT COUNT(*), SUM(delta_cents), COUNT(DISTINCT type) FROM ledger"
            " WHERE customer_id = ?1");
        ledger.bind_int(1, customer.id).step();
        EXPECT_GT(ledger.column_int(0), 20);  // more than one page of 20
        EXPECT_EQ(ledger.column_int(1), customer.balance_cents);
        // Four different kinds of ledger entry are expected.
        EXPECT_EQ(ledger.column_int(2), 4);
        EXPECT_GT(customer.balance_cents, 0);

        const std::vector<Order> orders =
            customer_orders(db, customer.id, customer.email, std::nullopt, 100);
        EXPECT_GE(orders.size(), 10U);  // more than one page of 8
        // Each order becomes a key of status, fulfil status (or "-") and "/kami" if it has one. An
        // example is "1/delivered/kami". The set must equal these six keys exactly, so each state
        // is present and no other appears.
        std::set<std::string> states;
        for (const Order& order : orders) {
            states.insert(std::to_string(order.status) + "/" + order.fulfill_status.value_or("-") +
                          (order.kami.empty() ? "" : "/kami"));
        }
        EXPECT_EQ(states, (std::set<std::string>{"0/-", "1/delivered/kami", "1/processing",
                                                 "1/failed", "1/refunded", "2/-"}));
        // The made-up deliveries were not mailed anywhere.
        EXPECT_TRUE(recent_mail(db, "", 10).empty());
    });
    // Seeding a second time into the same store returns nothing, so the demo customer is created
    // only once.
    EXPECT_FALSE(seed_demo_customer(store, kNow));
}

}  // namespace
}  // namespace lumora::shop
