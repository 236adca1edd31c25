/*
 * Reads, saves and tests the Telegram and Lark settings used to reach staff. Each channel is a
 * constant table that maps procedure field names to settings keys and marks which fields are
 * secret. The value, save and test helpers all walk the first count fields of that table. Secrets
 * are shown only as secret_tail, and a masked value sent back is skipped, so submitting the form
 * unchanged keeps the stored secret.
 */
#include "shop/support_integration.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "shop/secret_masking.hpp"
#include "store/settings.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

struct Field {
    std::string_view name;  // in the procedures
    std::string_view key;   // in the settings table
    bool secret;
};

// fields has room for eight entries and count says how many are used: Telegram uses 5 and Lark all
// 8. The unused entries stay default and are never read.
struct Channel {
    std::string_view name;
    std::array<Field, 8> fields;
    std::size_t count;
    // Every one named must be set, and the support chat, for the channel to
    // be usable.
    std::array<std::string_view, 2> credentials;
    std::string_view support_chat;
    std::string_view system_chat;
};

constexpr Channel kTelegram{"telegram",
                            {{{"botToken", "telegram_bot_token", true},
                              {"supportChatId", "telegram_support_chat_id", false},
                              {"systemChatId", "telegram_system_chat_id", false},
                              {"orderChatId", "telegram_order_chat_id", false},
                              {"webhookSecret", "telegram_webhook_secret", true}}},
                            5,
                            {"telegram_bot_token", ""},
                            "telegram_support_chat_id",
                            "telegram_system_chat_id"};

constexpr Channel kLark{"lark",
                        {{{"appId", "lark_app_id", false},
                          {"appSecret", "lark_app_secret", true},
                          {"supportChatId", "lark_support_chat_id", false},
                          {"systemChatId", "lark_system_chat_id", false},
                          {"orderChatId", "lark_order_chat_id", false},
                          {"verificationToken", "lark_verification_token", true},
                          {"encryptKey", "lark_encrypt_key", true},
                          {"adminOpenIds", "lark_admin_open_ids", false}}},
                        8,
                        {"lark_app_id", "lark_app_secret"},
                        "lark_support_chat_id",
                        "lark_system_chat_id"};

// A missing setting reads as empty, and surrounding whitespace is dropped, so a blank value counts
// as unset.
std::string stored_text(store::Database& db, std::string_view key) {
    return std::string(util::trimmed(store::get_setting(db, key).value_or("")));
}

// An empty key in credentials is skipped, so Telegram needs only its bot token. For example, Lark
// with an app id and secret but no support chat id is not configured.
bool configured(store::Database& db, const Channel& c) {
    for (const std::string_view key : c.credentials) {
        if (!key.empty() && stored_text(db, key).empty()) {
            return false;
        }
    }
    return !stored_text(db, c.support_chat).empty();
}

wire::Value channel_value(store::Database& db, const Channel& c) {
    std::vector<std::pair<std::string, wire::Value>> members{
        {"configured", wire::Value(configured(db, c))}};
    members.reserve(c.count + 1);
    for (std::size_t i = 0; i < c.count; ++i) {
        const Field& f = c.fields.at(i);
        const std::string value = stored_text(db, f.key);
        members.emplace_back(std::string(f.name),
                             wire::Value(f.secret && !value.empty() ? secret_tail(value) : value));
    }
    return wire::Value::object(std::move(members));
}

void save_channel(store::Database& db, const rpc::InputReader& in, const Channel& c) {
    const wire::Value* block = in.member(c.name);
    // A channel absent from the input keeps all its stored settings.
    if (block == nullptr) {
        return;
    }
    const rpc::InputReader channel(*block);
    channel.require_object();
    for (std::size_t i = 0; i < c.count; ++i) {
        const Field& f = c.fields.at(i);
        const std::optional<std::string> typed =
            channel.optional_string(f.name, kMaxIntegrationFieldChars);
        if (!typed || (f.secret && is_masked_value(*typed))) {
            continue;  // absent, or a secret left blank: keep what is stored
        }
        // Non-secret fields are stored trimmed even when blank, which clears them.
        store::put_setting(db, f.key, util::trimmed(*typed));
    }
}

wire::Value channel_test(store::Database& db, const Channel& c) {
    const bool ready = configured(db, c);
    // The test targets the system chat when one is set, else the support chat.
    const char* target = stored_text(db, c.system_chat).empty() ? "support" : "system";
    std::vector<std::pair<std::string, wire::Value>> members{
        {"configured", wire::Value(ready)},
        {"ok", wire::Value(false)},
        {"target", wire::Value(target)},
    };
    // ok is false in both branches. A configured channel reports kOfflineDetail with code
    // "offline". An unconfigured one gets only its own detail text and no code.
    if (ready) {
        members.emplace_back("detail", wire::Value(kOfflineDetail));
        members.emplace_back("code", wire::Value("offline"));
    } else {
        members.emplace_back("detail", wire::Value("未配置"));
    }
    return wire::Value::object(std::move(members));
}

}  // namespace

wire::Value support_integration_value(store::Database& db) {
    return wire::Value::object(
        {{"telegram", channel_value(db, kTelegram)}, {"lark", channel_value(db, kLark)}});
}

wire::Value set_support_integration(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    // Both channels are saved inside one transaction, so their changes are committed together.
    store::Transaction tx(db);
    save_channel(db, in, kTelegram);
    save_channel(db, in, kLark);
    tx.commit();
    return wire::Value::object({{"success", wire::Value(true)}});
}

wire::Value support_integration_test(store::Database& db) {
    return wire::Value::object(
        {{"lark", channel_test(db, kLark)}, {"telegram", channel_test(db, kTelegram)}});
}

}  // namespace lumora::shop
