// The console's site settings: switches that reach the storefront, the raw
// store, the proxy pool and the chat integrations, with every secret
// write-only.
#include "shop/site_settings.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/runtime_config.hpp"
#include "site_settings_fixture.hpp"
#include "store/settings.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

struct Read {
    const char* name;
    const char* path;
};

void PrintTo(const Read& r, std::ostream* os) { *os << r.name; }

class SettingsReads : public SiteSettings, public ::testing::WithParamInterface<Read> {};

TEST_P(SettingsReads, NeverReturnAStoredSecret) {
    store_known_secrets();
    const std::string path = GetParam().path;
    const std::string answer = path.starts_with("/")
                                   ? post(path, json::object(), std::nullopt, token_).body.dump()
                                   : call(path).dump();
    ASSERT_GT(answer.size(), 2U);
    for (const char* secret : {kApiKey, kMnemonic, kUrlPassword, kProxyPassword, kBotToken,
                               kWebhook, kLarkSecret, kLarkVerify, kLarkEncrypt, kProviderKey}) {
        EXPECT_EQ(answer.find(secret), std::string::npos) << secret << " in " << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsReads,
    ::testing::Values(Read{"GetAll", "settings.getAll"}, Read{"Proxy", "settings.getProxyConfig"},
                      Read{"Integration", "settings.getSupportIntegrationConfig"},
                      Read{"ImTest", "/api/admin/support-im-test"},
                      Read{"RuntimeConfig", "/api/public/runtime-config"},
                      Read{"Providers", "settings.getProviders"},
                      Read{"ModuleConfig", "settings.getModuleConfig"},
                      Read{"ChatProvider", "settings.getChatProvider"},
                      Read{"FxConfig", "settings.getFxConfig"},
                      Read{"ThinkRss", "settings.getPetThinkRss"},
                      Read{"Prompts", "prompts.listPrompts"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteSettings, RowsSayWhatIsHiddenInsteadOfTheValue) {
    store_known_secrets();
    const json rows = call("settings.getAll")["rows"];
    const auto row = [&](const std::string& key) {
        for (const json& r : rows) {
            if (r["key"] == key) {
                return r;
            }
        }
        return json();
    };
    EXPECT_EQ(row("resend_api_key"),
              json({{"key", "resend_api_key"}, {"value", ""}, {"secret", true}, {"length", 25}}));
    EXPECT_EQ(row("backup_proxy")["value"], "socks5://bob:••••@10.0.0.1:1080");
    EXPECT_EQ(row("proxy_pool")["value"], "http://alice:••••@proxy.example:8080");
    EXPECT_EQ(row("telegram_support_chat_id")["value"], "-100123");
}

class MaskedSecretWrites : public SiteSettings,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(MaskedSecretWrites, KeepTheStoredSecret) {
    call("settings.set", {{"key", "resend_api_key"}, {"value", kApiKey}});
    const json answer = call("settings.set", {{"key", " resend_api_key "}, {"value", GetParam()}});
    EXPECT_EQ(answer["kept"], true);
    EXPECT_EQ(stored("resend_api_key"), kApiKey);
}

INSTANTIATE_TEST_SUITE_P(Table, MaskedSecretWrites,
                         ::testing::Values("", "  ", "••••", "********"));

TEST_F(SiteSettings, ATypedSecretReplacesTheStoredOne) {
    call("settings.set", {{"key", "resend_api_key"}, {"value", kApiKey}});
    call("settings.set", {{"key", "resend_api_key"}, {"value", "re_new_value"}});
    EXPECT_EQ(stored("resend_api_key"), "re_new_value");
}

TEST_F(SiteSettings, AMaskedUrlInAPlainRowKeepsItsPassword) {
    const std::string url = std::string("socks5://bob:") + kUrlPassword + "@10.0.0.1:1080";
    call("settings.set", {{"key", "backup_proxy"}, {"value", url}});
    call("settings.set", {{"key", "backup_proxy"}, {"value", "socks5://bob:••••@10.0.0.1:1080"}});
    EXPECT_EQ(stored("backup_proxy"), url);
    EXPECT_EQ(refusal("settings.set",
                      {{"key", "backup_proxy"}, {"value", "socks5://eve:••••@10.0.0.1:1080"}}),
              "BAD_REQUEST");
    EXPECT_EQ(stored("backup_proxy"), url);
}

TEST_F(SiteSettings, KeysAreTrimmedAndNeverBlank) {
    call("settings.set", {{"key", "  site_name  "}, {"value", "Lumora"}});
    EXPECT_EQ(stored("site_name"), "Lumora");
    EXPECT_EQ(refusal("settings.set", {{"key", "   "}, {"value", "x"}}), "BAD_REQUEST");
    EXPECT_EQ(refusal("settings.set", {{"key", std::string(129, 'k')}, {"value", "x"}}),
              "BAD_REQUEST");
    EXPECT_EQ(call("settings.delete", {{"key", " site_name"}})["deleted"], true);
    EXPECT_EQ(stored("site_name"), "<none>");
    EXPECT_EQ(call("settings.delete", {{"key", "site_name"}})["deleted"], false);
}

TEST_F(SiteSettings, CardLayoutIsTrimmedAndKeptOutOfTheRows) {
    call("settings.setCardLayout",
         {{"cards",
           {{{"group", " email "}, {"keys", {" resend_from ", "", "resend_api_key"}}},
            {{"group", "other"}, {"keys", {"resend_from", " "}}},
            {{"group", "general"}, {"keys", {"admin_email"}}}}}});
    const json all = call("settings.getAll");
    EXPECT_EQ(all["cardLayout"],
              json({{{"group", "email"}, {"keys", {"resend_from", "resend_api_key"}}},
                    {{"group", "general"}, {"keys", {"admin_email"}}}}));
    for (const json& row : all["rows"]) {
        EXPECT_NE(row["key"], shop::kCardLayoutKey);
    }
    EXPECT_EQ(refusal("settings.set", {{"key", shop::kCardLayoutKey}, {"value", "[]"}}),
              "BAD_REQUEST");
}

TEST_F(SiteSettings, SwitchesShowTheirDefaultsWhileAbsent) {
    const json all = call("settings.getAll");
    for (const shop::SiteSwitch& s : shop::kSiteSwitches) {
        EXPECT_EQ(all[std::string(s.field)], s.fallback) << s.field;
    }
    EXPECT_EQ(all["rows"], json::array());
    EXPECT_EQ(all["cardLayout"], nullptr);
}

class Toggles : public SiteSettings, public ::testing::WithParamInterface<shop::SiteSwitch> {};

TEST_P(Toggles, ReachTheConsoleAndTheStorefront) {
    const shop::SiteSwitch& s = GetParam();
    const std::string field(s.field);
    for (const bool on : {!s.fallback, s.fallback}) {
        EXPECT_EQ(call(std::string(s.procedure), {{"enabled", on}})["enabled"], on);
        EXPECT_EQ(call("settings.getAll")[field], on) << field;
        const json published = db([](store::Database& d) { return api::runtime_config(d); });
        EXPECT_EQ(published[field], on) << field;
    }
    EXPECT_EQ(refusal(std::string(s.procedure), json::object()), "BAD_REQUEST");
}

INSTANTIATE_TEST_SUITE_P(Table, Toggles, ::testing::ValuesIn(shop::kSiteSwitches),
                         [](const auto& info) { return std::string(info.param.field); });

}  // namespace
}  // namespace lumora::testing
