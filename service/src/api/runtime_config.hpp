// GET /api/public/runtime-config: switches the storefront reads at start-up.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "shop/site_settings.hpp"
#include "store/database.hpp"

namespace lumora::api {

inline constexpr std::string_view kCustomerServiceEnabledKey = shop::kCustomerServiceKey;
inline constexpr std::string_view kSupportTelegramKey = "support_telegram";

// Every site switch the console toggles (shop::kSiteSwitches), under the
// same names as settings.getAll: {"auditMode", "customerServiceEnabled",
// "adsEnabled", "adsHomeEnabled", "adsDetailEnabled", "agentEnabled"}, plus
// "supportTelegram". An absent or unreadable flag takes its default (the
// chat widget stays on, as the storefront does when it cannot ask). The two
// placement switches are published already combined with the ads master
// switch, so no reader can show an ad the master switch turned off.
// supportTelegram is the shop's Telegram support handle as staff wrote it
// (trimmed; "@" or not); it is left out while the setting is empty.
nlohmann::json runtime_config(store::Database& db);

}  // namespace lumora::api
