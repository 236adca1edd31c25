// Minimum-order rules per subcategory and the direct-mode settings of the
// catalogue panel.
#pragma once

#include <cstdint>
#include <string>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kMaxOrderRuleValue = 100'000;
inline constexpr std::string_view kDirectOpsConfigKey = "direct_ops_config";

// settings.getMinOrderRules: {"<category>:<subcategory>": {min, step}}.
wire::Value min_order_rules(store::Database& db);
// Both 1 means no limit, so that rule is dropped rather than kept. NOT_FOUND
// when no such subcategory exists.
void set_min_order_rule(store::Database& db, const std::string& category,
                        const std::string& subcategory, std::int64_t min, std::int64_t step);

struct DirectOpsConfig {
    bool direct_mode_enabled = false;
    bool health_cron_enabled = true;
    double low_balance_threshold_usd = 20;
    std::int64_t alert_cooldown_ms = 3'600'000;
    std::int64_t select_block_grace_ms = 600'000;
};

inline constexpr double kMaxLowBalanceUsd = 100'000;
inline constexpr std::int64_t kMaxOpsDurationMs = 86'400'000;

// The stored settings, each field falling back to its default when missing
// or out of bounds.
DirectOpsConfig direct_ops_config(store::Database& db);
wire::Value direct_ops_value(const DirectOpsConfig& config);
void set_direct_ops_config(store::Database& db, const DirectOpsConfig& config);

}  // namespace lumora::shop
