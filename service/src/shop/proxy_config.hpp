// The outbound proxy pool staff configure in the console.
//
// In this service the proxy is configuration only: nothing dials out through
// it yet, so saving it changes what the console shows and nothing else. The
// bounds still hold, so the stored values are usable once something does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kMaxProxyCooldownMs = 86'400'000;
inline constexpr std::int64_t kMaxProxyFailures = 50;
inline constexpr std::int64_t kMaxCf1106Retries = 1'000;
inline constexpr std::size_t kMaxProxyPool = 200;
inline constexpr std::size_t kMaxProxyUrlChars = 2'048;

// Where the environment's pool comes from when staff stored none.
inline constexpr const char* kProxyPoolEnv = "LUMORA_PROXY_POOL";

struct ProxyScope {
    std::string_view name;
    bool fallback;
};

inline constexpr std::array<ProxyScope, 7> kProxyScopes{{
    {"accsmarket", true},
    {"buyaccs", true},
    {"pet", false},
    {"agent", false},
    {"translate", false},
    {"payment", false},
    {"skill_import", false},
}};

struct ProxySettings {
    bool enabled = false;
    std::vector<std::string> pool;  // full URLs, passwords included
    std::int64_t cooldown_ms = 600'000;
    std::int64_t max_failures = 1;
    std::int64_t cf1106_max_retries = 5;
    std::array<bool, kProxyScopes.size()> scopes{true, true, false, false, false, false, false};
};

// http or socks5, optional user and password, a host and a port 1..65535.
bool is_proxy_url(std::string_view url);

// The stored settings, each field falling back to its default; `env_pool`
// (comma or line separated) stands in for a pool staff never stored.
struct ProxyReading {
    ProxySettings settings;
    std::string source;  // "settings", "env" or "mixed"
};
ProxyReading read_proxy_settings(store::Database& db, const std::optional<std::string>& env_pool);

// settings.getProxyConfig: every field, the pool as "scheme://user:••••@host:port".
wire::Value proxy_value(const ProxyReading& reading);

// settings.setProxyConfig: checks every bound and URL (BAD_REQUEST naming
// the field), puts back the stored password of a pool entry sent masked,
// (from the store, or from `env_pool` when the console showed that one) and
// stores everything in one transaction.
wire::Value set_proxy_settings(store::Database& db, const rpc::InputReader& in,
                               const std::optional<std::string>& env_pool);

}  // namespace lumora::shop
