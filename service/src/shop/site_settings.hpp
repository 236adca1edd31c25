// The shop's global switches and the raw settings store as staff edit them
// in the console. Secrets never leave through here (shop/secret_masking.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

struct SiteSwitch {
    std::string_view field;      // in settings.getAll and the runtime configuration
    std::string_view key;        // in the settings table
    bool fallback;               // while absent or unreadable
    std::string_view procedure;  // the console's toggle
};

inline constexpr std::string_view kCustomerServiceKey = "customer_service_enabled";

inline constexpr std::array<SiteSwitch, 6> kSiteSwitches{{
    {"auditMode", "audit_mode", false, "settings.toggleAudit"},
    {"customerServiceEnabled", kCustomerServiceKey, true, "settings.toggleCustomerService"},
    {"adsEnabled", "ads_enabled", true, "settings.toggleAdsEnabled"},
    {"adsHomeEnabled", "ads_home_enabled", true, "settings.toggleAdsHome"},
    {"adsDetailEnabled", "ads_detail_enabled", true, "settings.toggleAdsDetail"},
    {"agentEnabled", "agent_enabled", false, "settings.toggleAgent"},
}};

// The card arrangement of the raw editor; kept in the settings table but
// not shown among its rows, where editing it by hand would only break it.
inline constexpr std::string_view kCardLayoutKey = "settings_card_layout";

inline constexpr std::size_t kMaxSettingKeyChars = 128;
inline constexpr std::size_t kMaxSettingValueChars = 20'000;
inline constexpr std::size_t kMaxLayoutCards = 64;
inline constexpr std::size_t kMaxLayoutKeys = 2'000;
inline constexpr std::size_t kMaxGroupChars = 64;

// The stored switch, or its fallback (logged) when the text is no flag.
bool site_switch(store::Database& db, const SiteSwitch& s);
void set_site_switch(store::Database& db, const SiteSwitch& s, bool on);

// settings.getAll: the six switches, `rows` ({key, value}; a secret's value
// is "" with `secret: true` and its `length`; URL passwords in other values
// masked) and `cardLayout` (null before the first save).
wire::Value settings_snapshot(store::Database& db);

// settings.set {key, value}: the key trimmed and non-empty. For a secret key
// a blank or masked value keeps the stored secret; masked URL passwords are
// put back from the stored value. Answers {success, kept}.
wire::Value set_setting(store::Database& db, const rpc::InputReader& in);
// settings.delete {key}: answers {success, deleted}.
wire::Value delete_setting(store::Database& db, const rpc::InputReader& in);
// settings.setCardLayout {cards: [{group, keys}]}: groups and keys trimmed,
// blanks dropped, cards without keys left out.
wire::Value set_card_layout(store::Database& db, const rpc::InputReader& in);

// Setting keys as the console sends them: trimmed, 1 to 128 characters.
std::string setting_key(const rpc::InputReader& in);

}  // namespace lumora::shop
