// The plain JSON paths' answers, read from the settings table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "api/app_version.hpp"
#include "api/runtime_config.hpp"
#include "store/settings.hpp"
#include "store/store.hpp"
#include "test_support.hpp"

namespace lumora::api {
namespace {

using testing::published_config;

using Settings = std::vector<std::pair<std::string, std::string>>;

// One table row. It holds the name used as the test's suffix, the settings rows written before
// reading, and the exact JSON expected.
struct AnswerCase {
    std::string name;
    Settings settings;
    nlohmann::json expected;
};

// Lets gtest report a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Each call opens its own in-memory store, so no case sees another's settings. The settings are
// written and the reader runs on the same connection inside one with().
nlohmann::json answer_with(const Settings& settings, nlohmann::json (*reader)(store::Database&)) {
    store::Store store = store::Store::open(":memory:");
    return store.with([&](store::Database& db) {
        for (const auto& [key, value] : settings) {
            store::put_setting(db, key, value);
        }
        return reader(db);
    });
}

class StoreRuntimeConfig : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(StoreRuntimeConfig, ReadsTheCustomerServiceFlag) {
    EXPECT_EQ(answer_with(GetParam().settings, runtime_config), GetParam().expected);
}

// An absent or unreadable flag keeps the published default. "false" and "0" turn customer service
// off, and "true" and "yes" turn the other flags on. A placement can be switched off with "off".
// When the master ads switch is off, both placements are reported off even if one is set to
// "true".
INSTANTIATE_TEST_SUITE_P(
    Table, StoreRuntimeConfig,
    ::testing::Values(
        AnswerCase{"Absent", {}, published_config()},
        AnswerCase{"Off",
                   {{"customer_service_enabled", "false"}},
                   published_config({{"customerServiceEnabled", false}})},
        AnswerCase{"OffAsZero",
                   {{"customer_service_enabled", "0"}},
                   published_config({{"customerServiceEnabled", false}})},
        AnswerCase{"On", {{"customer_service_enabled", "true"}}, published_config()},
        AnswerCase{"Unreadable", {{"customer_service_enabled", "sometimes"}}, published_config()},
        AnswerCase{"AuditAndAgentOn",
                   {{"audit_mode", "true"}, {"agent_enabled", "yes"}},
                   published_config({{"auditMode", true}, {"agentEnabled", true}})},
        // The master switch takes both placements with it.
        AnswerCase{"AdsMasterOff",
                   {{"ads_enabled", "false"}, {"ads_home_enabled", "true"}},
                   published_config({{"adsEnabled", false},
                                     {"adsHomeEnabled", false},
                                     {"adsDetailEnabled", false}})},
        AnswerCase{"OnePlacementOff",
                   {{"ads_detail_enabled", "off"}},
                   published_config({{"adsDetailEnabled", false}})}),
    [](const auto& info) { return info.param.name; });

class StoreAppVersion : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(StoreAppVersion, AnswersTheReleaseRecord) {
    EXPECT_EQ(answer_with(GetParam().settings, app_version), GetParam().expected);
}

// With no release settings, every field is still present, as empty strings and empty objects, so
// the reply always has the same shape.
const nlohmann::json kEmptyRelease = {{"version", ""},
                                      {"versions", nlohmann::json::object()},
                                      {"downloads", nlohmann::json::object()},
                                      {"notes", ""}};

// A value that fails to parse, or an app_downloads value that parses as an array, is replaced by
// an empty object while the other fields are kept. Inside versions, only string entries survive,
// so numbers and nulls are dropped. Notes keep their line breaks.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreAppVersion,
    ::testing::Values(
        AnswerCase{"Nothing", {}, kEmptyRelease},
        AnswerCase{
            "Full",
            {{"app_version", "1.7.4"},
             {"app_versions", R"({"macos":"1.8.0"})"},
             {"app_downloads", R"({"windows":"https://x.example/a.exe","android":"/d/a.apk"})"},
             {"app_release_notes", "一\n二"}},
            {{"version", "1.7.4"},
             {"versions", {{"macos", "1.8.0"}}},
             {"downloads", {{"windows", "https://x.example/a.exe"}, {"android", "/d/a.apk"}}},
             {"notes", "一\n二"}}},
        AnswerCase{
            "BrokenJsonIsLeftOut",
            {{"app_version", "1.7.4"}, {"app_versions", "{macos: 1.8"}, {"app_downloads", "[]"}},
            {{"version", "1.7.4"},
             {"versions", nlohmann::json::object()},
             {"downloads", nlohmann::json::object()},
             {"notes", ""}}},
        AnswerCase{"NonTextEntriesAreLeftOut",
                   {{"app_versions", R"({"macos":1.8,"ios":"1.7.0","android":null})"}},
                   {{"version", ""},
                    {"versions", {{"ios", "1.7.0"}}},
                    {"downloads", nlohmann::json::object()},
                    {"notes", ""}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::api
