/*
 * Reads, shows and saves the outbound proxy settings. read_proxy_settings lays the stored settings
 * over the defaults in ProxySettings and over a pool from the environment, and reports where they
 * came from. proxy_value turns a reading into the wire answer with URL passwords masked.
 * set_proxy_settings checks a full replacement, restores masked passwords from the stored and
 * environment pools, and writes all six keys in one transaction. is_proxy_url is the syntax check
 * for each pool address.
 */
#include "shop/proxy_config.hpp"

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>

#include "rpc/error.hpp"
#include "shop/secret_masking.hpp"
#include "store/settings.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

constexpr std::string_view kEnabledKey = "proxy_enabled";
constexpr std::string_view kPoolKey = "proxy_pool";
constexpr std::string_view kCooldownKey = "proxy_cooldown_ms";
constexpr std::string_view kMaxFailuresKey = "proxy_max_failures";
constexpr std::string_view kCf1106Key = "proxy_cf1106_max_retries";
constexpr std::string_view kScopesKey = "proxy_scopes";
// The presence of any one of these keys makes the reported source "settings" or "mixed".
constexpr std::array<std::string_view, 6> kKeys{kEnabledKey,     kPoolKey,   kCooldownKey,
                                                kMaxFailuresKey, kCf1106Key, kScopesKey};
constexpr int kMaxPort = 65'535;

[[noreturn]] void refuse(const std::string& message) { throw rpc::Error("BAD_REQUEST", message); }

// Entries split at line breaks and commas, trimmed, blanks dropped.
std::vector<std::string> split_pool(std::string_view text) {
    std::vector<std::string> pool;
    std::size_t start = 0;
    // `<=` lets a trailing separator yield one last empty part, which is then dropped. "a, b\n\nc"
    // gives a, b, c; an empty text gives an empty pool.
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(",\r\n", start);
        const std::string_view part =
            util::trimmed(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!part.empty()) {
            pool.emplace_back(part);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return pool;
}

// Joined with line breaks, which split_pool splits on, so a saved pool reads back as the same
// list.
std::string join_pool(const std::vector<std::string>& pool) {
    std::string text;
    for (const std::string& url : pool) {
        text += (text.empty() ? "" : "\n") + url;
    }
    return text;
}

// A stored number within its bounds, else the default.
std::int64_t stored_int(store::Database& db, std::string_view key, std::int64_t min,
                        std::int64_t max, std::int64_t fallback) {
    const std::optional<std::string> stored = store::get_setting(db, key);
    if (!stored) {
        return fallback;
    }
    // The value must be a JSON integer, so "1.5" falls back. An out-of-range value also falls back
    // instead of being clamped: a stored cooldown of -5 gives the default.
    const json number = json::parse(util::trimmed(*stored), nullptr, false);
    if (!number.is_number_integer()) {
        return fallback;
    }
    const auto value = number.get<std::int64_t>();
    return value >= min && value <= max ? value : fallback;
}

}  // namespace

bool is_proxy_url(std::string_view url) {
    // Matches http or socks5 in any case, an optional user[:password]@, a bracketed IPv6 host or
    // letters, digits, dots and hyphens, a 1–5 digit port and an optional trailing slash, with no
    // path.
    static const std::regex pattern(
        R"(^(http|socks5)://(?:[^\s:@/]+(?::[^\s@/]*)?@)?(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+):([0-9]{1,5})/?$)",
        std::regex::icase);
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(url.begin(), url.end(), m, pattern)) {
        return false;
    }
    const int port = std::stoi(m[3].str());
    return port >= 1 && port <= kMaxPort;
}

ProxyReading read_proxy_settings(store::Database& db, const std::optional<std::string>& env_pool) {
    ProxyReading reading;
    ProxySettings& s = reading.settings;
    bool stored_any = false;
    for (const std::string_view key : kKeys) {
        stored_any = stored_any || store::get_setting(db, key).has_value();
    }
    const std::vector<std::string> env_urls = split_pool(env_pool.value_or(""));
    const bool env_any = !env_urls.empty();
    // The source is "env" only when nothing is stored and the environment has entries, and "mixed"
    // when both do. Otherwise it is "settings", including when neither has anything.
    reading.source = stored_any ? (env_any ? "mixed" : "settings") : (env_any ? "env" : "settings");
    // A flag that does not parse keeps the default.
    if (const auto enabled = store::get_setting(db, kEnabledKey)) {
        s.enabled = store::parse_flag(*enabled).value_or(s.enabled);
    }
    // A stored pool, even an empty one, replaces the environment pool entirely; the environment is
    // used only while the key is absent.
    if (const auto pool = store::get_setting(db, kPoolKey)) {
        s.pool = split_pool(*pool);
    } else {
        s.pool = env_urls;
    }
    s.cooldown_ms = stored_int(db, kCooldownKey, 0, kMaxProxyCooldownMs, s.cooldown_ms);
    s.max_failures = stored_int(db, kMaxFailuresKey, 1, kMaxProxyFailures, s.max_failures);
    s.cf1106_max_retries = stored_int(db, kCf1106Key, -1, kMaxCf1106Retries, s.cf1106_max_retries);
    // Bad JSON, a non-object or a non-boolean member leaves that scope at the value ProxySettings
    // starts with.
    const json scopes =
        json::parse(store::get_setting(db, kScopesKey).value_or("{}"), nullptr, false);
    for (std::size_t i = 0; i < kProxyScopes.size(); ++i) {
        const std::string name(kProxyScopes[i].name);
        if (scopes.is_object() && scopes.contains(name) && scopes[name].is_boolean()) {
            s.scopes.at(i) = scopes[name].get<bool>();
        }
    }
    return reading;
}

wire::Value proxy_value(const ProxyReading& reading) {
    const ProxySettings& s = reading.settings;
    std::vector<wire::Value> pool;
    pool.reserve(s.pool.size());
    for (const std::string& url : s.pool) {
        pool.emplace_back(mask_url_passwords(url));
    }
    std::vector<std::pair<std::string, wire::Value>> scopes;
    scopes.reserve(kProxyScopes.size());
    for (std::size_t i = 0; i < kProxyScopes.size(); ++i) {
        scopes.emplace_back(std::string(kProxyScopes[i].name), wire::Value(s.scopes.at(i)));
    }
    return wire::Value::object({
        {"enabled", wire::Value(s.enabled)},
        {"pool", wire::Value::array(std::move(pool))},
        {"cooldownMs", wire::Value(s.cooldown_ms)},
        {"maxFailures", wire::Value(s.max_failures)},
        {"cf1106MaxRetries", wire::Value(s.cf1106_max_retries)},
        {"scopes", wire::Value::object(std::move(scopes))},
        {"source", wire::Value(reading.source)},
    });
}

// Four fields are required. When scopes is present, each missing scope takes its kProxyScopes
// fallback; when it is absent, the ProxySettings values stay. An absent pool is saved as an empty
// one.
wire::Value set_proxy_settings(store::Database& db, const rpc::InputReader& in,
                               const std::optional<std::string>& env_pool) {
    in.require_object();
    ProxySettings s;
    s.enabled = in.require_bool("enabled");
    s.cooldown_ms = in.require_int("cooldownMs", 0, kMaxProxyCooldownMs);
    s.max_failures = in.require_int("maxFailures", 1, kMaxProxyFailures);
    s.cf1106_max_retries = in.require_int("cf1106MaxRetries", -1, kMaxCf1106Retries);
    if (const wire::Value* scopes = in.member("scopes")) {
        const rpc::InputReader scope_in(*scopes);
        scope_in.require_object();
        for (std::size_t i = 0; i < kProxyScopes.size(); ++i) {
            s.scopes.at(i) =
                scope_in.optional_bool(kProxyScopes[i].name).value_or(kProxyScopes[i].fallback);
        }
    }
    const wire::Value* pool = in.member("pool");
    if (pool != nullptr && !pool->is(wire::Kind::Array)) {
        refuse("pool 必须是代理地址的列表");
    }
    store::Transaction tx(db);
    // A masked entry keeps the password of the same address as it was shown.
    const std::string known =
        store::get_setting(db, kPoolKey).value_or("") + "\n" + env_pool.value_or("");
    static const std::vector<wire::Value> kNoEntries;
    // One entry may itself hold several addresses separated by commas or line breaks.
    for (const wire::Value& entry : pool != nullptr ? pool->items() : kNoEntries) {
        if (!entry.is(wire::Kind::String) || entry.as_text().size() > kMaxProxyUrlChars) {
            refuse("pool 中的每一项必须是不超过 2048 个字符的代理地址");
        }
        for (const std::string& url : split_pool(entry.as_text())) {
            const std::optional<std::string> restored = restore_url_passwords(url, known);
            if (!restored) {
                refuse("代理 " + url + " 的密码需要重新填写");
            }
            if (!is_proxy_url(*restored)) {
                // The error message shows the address as sent, masked, so a password is not echoed
                // back.
                refuse("代理地址无效：" + mask_url_passwords(url) +
                       "（需要 http:// 或 socks5://、主机和端口）");
            }
            s.pool.push_back(*restored);
        }
    }
    // Checked after splitting, so the limit counts addresses, not entries.
    if (s.pool.size() > kMaxProxyPool) {
        refuse("代理池最多 " + std::to_string(kMaxProxyPool) + " 个地址");
    }
    json scopes = json::object();
    for (std::size_t i = 0; i < kProxyScopes.size(); ++i) {
        scopes[std::string(kProxyScopes[i].name)] = s.scopes.at(i);
    }
    // All six keys are written, so later reads report "settings" or "mixed".
    store::put_setting(db, kEnabledKey, s.enabled ? "true" : "false");
    store::put_setting(db, kPoolKey, join_pool(s.pool));
    store::put_setting(db, kCooldownKey, std::to_string(s.cooldown_ms));
    store::put_setting(db, kMaxFailuresKey, std::to_string(s.max_failures));
    store::put_setting(db, kCf1106Key, std::to_string(s.cf1106_max_retries));
    store::put_setting(db, kScopesKey, scopes.dump());
    tx.commit();
    return wire::Value::object({{"success", wire::Value(true)}});
}

}  // namespace lumora::shop
