// The demo data of a --demo run.
#include "shop/demo_seed.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "api/app_version.hpp"
#include "api/runtime_config.hpp"
#include "shop/demo_data.hpp"
#include "store/settings.hpp"

namespace lumora::shop {
namespace {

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

TEST(StoreDemoSeed, LeavesAStoreWithSettingsAlone) {
    store::Store store = store::Store::open(":memory:");
    store.with([](store::Database& db) { store::put_setting(db, "app_version", "2.0.0"); });

    EXPECT_EQ(seed_demo_settings(store, demo_settings_json()), 0);
    store.with([](store::Database& db) {
        EXPECT_EQ(store::get_setting(db, "app_version"), "2.0.0");
        EXPECT_EQ(store::count_settings(db), 1);
    });
}

TEST(StoreDemoSeed, RefusesMalformedData) {
    store::Store store = store::Store::open(":memory:");
    EXPECT_THROW(seed_demo_settings(store, "[1]"), std::invalid_argument);
    EXPECT_THROW(seed_demo_settings(store, "{"), std::invalid_argument);
    EXPECT_THROW(seed_demo_settings(store, R"({"a": null})"), std::invalid_argument);
    store.with([](store::Database& db) { EXPECT_EQ(store::count_settings(db), 0); });
}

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
        EXPECT_EQ(api::runtime_config(db), nlohmann::json({{"customerServiceEnabled", true}}));
    });
}

}  // namespace
}  // namespace lumora::shop
