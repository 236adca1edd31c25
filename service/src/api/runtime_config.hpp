// GET /api/public/runtime-config: switches the storefront reads at start-up.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "store/database.hpp"

namespace lumora::api {

inline constexpr std::string_view kCustomerServiceEnabledKey = "customer_service_enabled";
inline constexpr std::string_view kSupportTelegramKey = "support_telegram";

// {"customerServiceEnabled": <bool>, "supportTelegram": <text>}; an absent or
// unreadable flag keeps the chat widget on, as the storefront does when it
// cannot ask. supportTelegram is the shop's Telegram support handle as staff
// wrote it (trimmed; "@" or not); it is left out while the setting is empty.
nlohmann::json runtime_config(store::Database& db);

}  // namespace lumora::api
