// GET /api/public/runtime-config: switches the storefront reads at start-up.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "store/database.hpp"

namespace lumora::api {

inline constexpr std::string_view kCustomerServiceEnabledKey = "customer_service_enabled";

// {"customerServiceEnabled": <bool>}; an absent or unreadable setting keeps
// the chat widget on, as the storefront does when it cannot ask.
nlohmann::json runtime_config(store::Database& db);

}  // namespace lumora::api
