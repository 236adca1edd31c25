// The providers of the AI fail-over chain and which one each feature uses.
//
//   settings.getProviders → [{id, name, baseURL, models, format, currency,
//       priority, enabled, maxFailures, cooldownSeconds, apiKeyLength}]
//       by priority, then id; the key itself never leaves the service
//   settings.addProvider {name, baseURL, models, format, currency, priority,
//       enabled, maxFailures, cooldownSeconds, apiKey} → {id}
//   settings.updateProvider {id, same fields, apiKey?} or {id, enabled}
//       → {ok: true}; a blank or absent apiKey keeps the stored key
//   settings.reorderProviders {items: [{id, priority}]} → {ok: true}
//   settings.deleteProvider {id} → {ok: true}
//
// Base addresses must be http:// or https:// with a host and no user or
// password in them (the key travels in a header, never in the address).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

struct AiProvider {
    std::int64_t id = 0;
    std::string name;
    std::string base_url;
    std::vector<std::string> models;
    std::string format = "openai";
    std::string currency = "¥";
    std::int64_t priority = 0;
    bool enabled = true;
    std::int64_t max_failures = 3;
    std::int64_t cooldown_seconds = 60;
    std::string api_key;
};

// Every provider, by priority then id, keys included (for the caller only).
std::vector<AiProvider> load_providers(store::Database& db);

bool is_http_address(std::string_view url);

wire::Value provider_list(store::Database& db);
wire::Value add_provider(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value update_provider(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value reorder_providers(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value delete_provider(store::Database& db, const rpc::InputReader& in, std::int64_t now);

}  // namespace lumora::shop
