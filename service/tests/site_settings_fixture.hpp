// The site-settings tests' console: the staff fixture over real HTTP with
// the settings procedures registered, and secrets whose text must never
// come back from a read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "admin_orders_fixture.hpp"
#include "shop/ai_procedures.hpp"
#include "shop/pet_procedures.hpp"
#include "shop/site_settings_procedures.hpp"
#include "store/settings.hpp"

namespace lumora::testing {

using nlohmann::json;

// Texts that must never come back from a read.
inline constexpr const char* kApiKey = "re_live_APIKEY_0123456789";
inline constexpr const char* kMnemonic = "abandon ability able about above absent";
inline constexpr const char* kUrlPassword = "URLPASS-5555";
inline constexpr const char* kProxyPassword = "PROXYPASS-7777";
inline constexpr const char* kBotToken = "123456:TELEGRAM-BOT-TOKEN-abcd";
inline constexpr const char* kWebhook = "WEBHOOK-SECRET-0000";
inline constexpr const char* kLarkSecret = "LARK-APP-SECRET-1111";
inline constexpr const char* kLarkVerify = "LARK-VERIFY-TOKEN-2222";
inline constexpr const char* kLarkEncrypt = "LARK-ENCRYPT-KEY-3333";
inline constexpr const char* kProviderKey = "sk-PROVIDER-KEY-4444";

inline const std::string kProxyUrl =
    std::string("http://alice:") + kProxyPassword + "@proxy.example:8080";

inline json telegram(const char* token, const char* chat, const char* secret) {
    return {{"botToken", token},
            {"supportChatId", chat},
            {"systemChatId", ""},
            {"orderChatId", ""},
            {"webhookSecret", secret}};
}

inline json lark(const char* app_id, const char* secret, const char* verify, const char* encrypt) {
    return {{"appId", app_id},          {"appSecret", secret},   {"supportChatId", "oc_support"},
            {"systemChatId", "oc_sys"}, {"orderChatId", ""},     {"verificationToken", verify},
            {"encryptKey", encrypt},    {"adminOpenIds", "ou_1"}};
}

inline json proxy_input(json pool) {
    return {{"enabled", true},  {"pool", std::move(pool)}, {"cooldownMs", 1000},
            {"maxFailures", 3}, {"cf1106MaxRetries", 5},   {"scopes", {{"pet", true}}}};
}

class SiteSettings : public AdminOrdersTest {
protected:
    SiteSettings() {
        shop::register_site_settings_procedures(shop_.router(), shop_.runtime_ptr());
        // The AI and pet screens read from the same console, so their reads
        // are held to the same rule.
        shop::register_ai_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_pet_procedures(shop_.router(), shop_.runtime_ptr());
    }

    json call(const std::string& path, const json& input = nullptr) {
        return wire::to_json(staff_call(path, wire::from_json(input)));
    }

    std::string refusal(const std::string& path, const json& input) {
        return staff_refusal(path, wire::from_json(input));
    }

    std::string stored(const std::string& key) {
        return db(
            [&](store::Database& d) { return store::get_setting(d, key).value_or("<none>"); });
    }

    // Every kind of secret, written the way the console writes it.
    void store_known_secrets() {
        call("settings.set", {{"key", "resend_api_key"}, {"value", kApiKey}});
        call("settings.set", {{"key", "tron_mnemonic"}, {"value", kMnemonic}});
        call("settings.set",
             {{"key", "backup_proxy"},
              {"value", std::string("socks5://bob:") + kUrlPassword + "@10.0.0.1:1080"}});
        call("settings.setProxyConfig", proxy_input({kProxyUrl}));
        call("settings.setSupportIntegrationConfig",
             {{"telegram", telegram(kBotToken, "-100123", kWebhook)},
              {"lark", lark("cli_app", kLarkSecret, kLarkVerify, kLarkEncrypt)}});
        call("settings.addProvider", {{"name", "deepseek"},
                                      {"baseURL", "https://api.example.com/v1"},
                                      {"models", {"deepseek-chat"}},
                                      {"format", "openai"},
                                      {"currency", "¥"},
                                      {"priority", 0},
                                      {"enabled", true},
                                      {"maxFailures", 3},
                                      {"cooldownSeconds", 60},
                                      {"apiKey", kProviderKey}});
    }
};

}  // namespace lumora::testing
