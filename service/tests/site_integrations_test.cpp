// The proxy pool and the staff chat integrations: bounds, masked round trips
// and the offline test answer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "site_settings_fixture.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

TEST_F(SiteSettings, ProxyDefaultsBeforeAnythingIsStored) {
    EXPECT_EQ(call("settings.getProxyConfig"), json({{"enabled", false},
                                                     {"pool", json::array()},
                                                     {"cooldownMs", 600000},
                                                     {"maxFailures", 1},
                                                     {"cf1106MaxRetries", 5},
                                                     {"scopes",
                                                      {{"accsmarket", true},
                                                       {"buyaccs", true},
                                                       {"pet", false},
                                                       {"agent", false},
                                                       {"translate", false},
                                                       {"payment", false},
                                                       {"skill_import", false}}},
                                                     {"source", "settings"}}));
}

TEST_F(SiteSettings, AMaskedPoolEntrySentBackKeepsItsPassword) {
    call("settings.setProxyConfig", proxy_input({kProxyUrl, "socks5://10.0.0.2:1080"}));
    const json shown = call("settings.getProxyConfig");
    EXPECT_EQ(shown["pool"],
              json({"http://alice:••••@proxy.example:8080", "socks5://10.0.0.2:1080"}));
    EXPECT_EQ(shown["scopes"]["pet"], true);
    EXPECT_EQ(shown["scopes"]["accsmarket"], true);  // left out: its default

    call("settings.setProxyConfig", proxy_input(shown["pool"]));
    EXPECT_EQ(stored("proxy_pool"), kProxyUrl + "\nsocks5://10.0.0.2:1080");

    call("settings.setProxyConfig", proxy_input({"http://alice:fresh-pass@proxy.example:8080"}));
    EXPECT_EQ(stored("proxy_pool"), "http://alice:fresh-pass@proxy.example:8080");
}

TEST_F(SiteSettings, AMaskedEntryForAnotherAddressIsRefusedAndNothingChanges) {
    call("settings.setProxyConfig", proxy_input({kProxyUrl}));
    EXPECT_EQ(
        refusal("settings.setProxyConfig", proxy_input({"http://alice:••••@other.example:8080"})),
        "BAD_REQUEST");
    EXPECT_EQ(stored("proxy_pool"), kProxyUrl);
}

TEST_F(SiteSettings, PoolEntriesSplitAtCommasAndLineBreaks) {
    call("settings.setProxyConfig",
         proxy_input({"http://a.example:1, socks5://b.example:2", " ", "http://c.example:3\n"}));
    EXPECT_EQ(call("settings.getProxyConfig")["pool"],
              json({"http://a.example:1", "socks5://b.example:2", "http://c.example:3"}));
}

struct ProxyCase {
    const char* name;
    json change;
    bool accepted;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class ProxyBounds : public SiteSettings, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyBounds, HoldBeforeAnythingIsStored) {
    json input = proxy_input({"http://h.example:80"});
    input.update(GetParam().change);
    const std::string refused = refusal("settings.setProxyConfig", input);
    EXPECT_EQ(refused, GetParam().accepted ? "" : "BAD_REQUEST");
    if (GetParam().accepted) {
        const json shown = call("settings.getProxyConfig");
        for (const auto& [field, value] : GetParam().change.items()) {
            EXPECT_EQ(shown[field], value) << field;
        }
    } else {
        EXPECT_EQ(stored("proxy_enabled"), "<none>");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyBounds,
    ::testing::Values(ProxyCase{"Cf1106Unlimited", {{"cf1106MaxRetries", -1}}, true},
                      ProxyCase{"Cf1106BelowUnlimited", {{"cf1106MaxRetries", -2}}, false},
                      ProxyCase{"Cf1106Most", {{"cf1106MaxRetries", 1000}}, true},
                      ProxyCase{"Cf1106TooMany", {{"cf1106MaxRetries", 1001}}, false},
                      ProxyCase{"CooldownZero", {{"cooldownMs", 0}}, true},
                      ProxyCase{"CooldownOverADay", {{"cooldownMs", 86400001}}, false},
                      ProxyCase{"CooldownFraction", {{"cooldownMs", 1.5}}, false},
                      ProxyCase{"FailuresZero", {{"maxFailures", 0}}, false},
                      ProxyCase{"FailuresMost", {{"maxFailures", 50}}, true},
                      ProxyCase{"FailuresTooMany", {{"maxFailures", 51}}, false},
                      ProxyCase{"Socks5WithUser", {{"pool", {"socks5://u@[::1]:1080"}}}, true},
                      ProxyCase{"OtherScheme", {{"pool", {"ftp://h.example:21"}}}, false},
                      ProxyCase{"NoPort", {{"pool", {"http://h.example"}}}, false},
                      ProxyCase{"NoHost", {{"pool", {"http://:8080"}}}, false},
                      ProxyCase{"PortTooHigh", {{"pool", {"socks5://h.example:70000"}}}, false},
                      ProxyCase{"PortZero", {{"pool", {"http://h.example:0"}}}, false},
                      ProxyCase{"NotText", {{"pool", {42}}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteSettings, IntegrationShowsSecretsAsTheirLastFourCharacters) {
    store_known_secrets();
    const json shown = call("settings.getSupportIntegrationConfig");
    EXPECT_EQ(shown["telegram"], json({{"configured", true},
                                       {"botToken", "abcd"},
                                       {"supportChatId", "-100123"},
                                       {"systemChatId", ""},
                                       {"orderChatId", ""},
                                       {"webhookSecret", "0000"}}));
    EXPECT_EQ(shown["lark"]["appSecret"], "1111");
    EXPECT_EQ(shown["lark"]["verificationToken"], "2222");
    EXPECT_EQ(shown["lark"]["encryptKey"], "3333");
    EXPECT_EQ(shown["lark"]["appId"], "cli_app");
    EXPECT_EQ(shown["lark"]["configured"], true);
}

TEST_F(SiteSettings, SavingIntegrationsWithEmptySecretsKeepsThem) {
    store_known_secrets();
    call("settings.setSupportIntegrationConfig",
         {{"telegram", telegram("", "-100999", "")}, {"lark", lark("cli_app", "", "", "••••")}});
    EXPECT_EQ(stored("telegram_bot_token"), kBotToken);
    EXPECT_EQ(stored("telegram_webhook_secret"), kWebhook);
    EXPECT_EQ(stored("lark_app_secret"), kLarkSecret);
    EXPECT_EQ(stored("lark_verification_token"), kLarkVerify);
    EXPECT_EQ(stored("lark_encrypt_key"), kLarkEncrypt);
    EXPECT_EQ(stored("telegram_support_chat_id"), "-100999");
}

TEST_F(SiteSettings, ClearingTheAppIdOrTheChatDisablesAChannel) {
    store_known_secrets();
    call("settings.setSupportIntegrationConfig",
         {{"telegram", telegram("", " ", "")}, {"lark", lark("", "", "", "")}});
    const json shown = call("settings.getSupportIntegrationConfig");
    EXPECT_EQ(shown["telegram"]["configured"], false);
    EXPECT_EQ(shown["lark"]["configured"], false);
    EXPECT_EQ(shown["telegram"]["botToken"], "abcd");  // the token itself stays
}

TEST_F(SiteSettings, TheChatTestNeverPretendsAMessageWentOut) {
    call("settings.setSupportIntegrationConfig",
         {{"telegram", telegram(kBotToken, "-100123", "")}});
    const Reply reply = post("/api/admin/support-im-test", json::object(), std::nullopt, token_);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["telegram"], json({{"configured", true},
                                            {"ok", false},
                                            {"target", "support"},
                                            {"detail", "演示环境不连接外部服务"},
                                            {"code", "offline"}}));
    EXPECT_EQ(reply.body["lark"]["configured"], false);
    EXPECT_EQ(reply.body["lark"]["ok"], false);
}

TEST_F(SiteSettings, ProxyInvalidationAnswersOk) {
    const Reply reply = post("/api/admin/proxy/invalidate", json::object(), std::nullopt, token_);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, json({{"ok", true}}));
}

}  // namespace
}  // namespace lumora::testing
