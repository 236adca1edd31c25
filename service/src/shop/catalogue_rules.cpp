/*
 * Keeps two panel settings: minimum-order rules in their own table, and the direct-mode options
 * stored as one JSON setting. min_order_rules lists rules keyed "category:subcategory".
 * set_min_order_rule checks that the subcategory exists, then deletes or upserts inside one
 * transaction. direct_ops_config parses the stored JSON leniently, falling back field by field to
 * the struct defaults. direct_ops_value and set_direct_ops_config write every field out again.
 */
#include "shop/catalogue_rules.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "shop/catalogue_codes.hpp"
#include "store/settings.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

// Only a JSON integer within 0 to max is accepted. A float such as 1.5, a string, a negative
// value, or 90000000 when max is 86400000 all return the fallback.
std::int64_t bounded_int(const json& stored, const char* key, std::int64_t max,
                         std::int64_t fallback) {
    const auto it = stored.find(key);
    if (it == stored.end() || !it->is_number_integer()) {
        return fallback;
    }
    const auto value = it->get<std::int64_t>();
    return value >= 0 && value <= max ? value : fallback;
}

// Only a JSON boolean counts; 1 or "true" fall back.
bool flag(const json& stored, const char* key, bool fallback) {
    const auto it = stored.find(key);
    return it != stored.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

// Sorted by category then subcategory. A rule with category "a" and subcategory "b" appears under
// key "a:b" as {min, step}.
wire::Value min_order_rules(store::Database& db) {
    store::Statement query = db.prepare(
        "SELECT category, subcategory, min_qty, step FROM min_order_rules"
        " ORDER BY category, subcategory");
    std::vector<std::pair<std::string, wire::Value>> rules;
    while (query.step()) {
        rules.emplace_back(query.column_text(0) + ":" + query.column_text(1),
                           wire::Value::object({{"min", wire::Value(query.column_int(2))},
                                                {"step", wire::Value(query.column_int(3))}}));
    }
    return wire::Value::object(std::move(rules));
}

void set_min_order_rule(store::Database& db, const std::string& category,
                        const std::string& subcategory, std::int64_t min, std::int64_t step) {
    // The existence check and the write share one transaction, committed only after the write.
    store::Transaction tx(db);
    store::Statement exists = db.prepare(
        "SELECT 1 FROM subcategories s JOIN categories c ON c.id = s.category_id"
        " WHERE c.code = ?1 AND s.code = ?2");
    exists.bind_text(1, category).bind_text(2, subcategory);
    if (!exists.step()) {
        refuse_catalogue(CatalogueRefused::Kind::NotFound,
                         "子分类不存在：" + category + ":" + subcategory);
    }
    // The check statement is reset before the next statements are prepared and run.
    exists.reset();
    // Clearing the row lets the COALESCE in the catalogue queries fall back to the type's own
    // min_order_qty and order_step, which need not be 1.
    if (min == 1 && step == 1) {
        db.prepare("DELETE FROM min_order_rules WHERE category = ?1 AND subcategory = ?2")
            .bind_text(1, category)
            .bind_text(2, subcategory)
            .run();
    } else {
        db.prepare(
              "INSERT OR REPLACE INTO min_order_rules (category, subcategory, min_qty, step)"
              " VALUES (?1, ?2, ?3, ?4)")
            .bind_text(1, category)
            .bind_text(2, subcategory)
            .bind_int(3, min)
            .bind_int(4, step)
            .run();
    }
    tx.commit();
}

DirectOpsConfig direct_ops_config(store::Database& db) {
    // Passing false turns off exceptions, so malformed JSON yields a discarded value that fails
    // is_object and leaves all defaults. A missing setting parses as "{}", which also gives all
    // defaults.
    const json stored =
        json::parse(store::get_setting(db, kDirectOpsConfigKey).value_or("{}"), nullptr, false);
    DirectOpsConfig config;
    if (!stored.is_object()) {
        return config;
    }
    config.direct_mode_enabled = flag(stored, "directModeEnabled", config.direct_mode_enabled);
    config.health_cron_enabled = flag(stored, "healthCronEnabled", config.health_cron_enabled);
    // Any JSON number is accepted here, integer or not, as long as it is finite and between 0 and
    // kMaxLowBalanceUsd; otherwise the default of 20 stays.
    if (const auto it = stored.find("lowBalanceThresholdUsd");
        it != stored.end() && it->is_number()) {
        const auto usd = it->get<double>();
        if (std::isfinite(usd) && usd >= 0 && usd <= kMaxLowBalanceUsd) {
            config.low_balance_threshold_usd = usd;
        }
    }
    config.alert_cooldown_ms =
        bounded_int(stored, "alertCooldownMs", kMaxOpsDurationMs, config.alert_cooldown_ms);
    config.select_block_grace_ms =
        bounded_int(stored, "selectBlockGraceMs", kMaxOpsDurationMs, config.select_block_grace_ms);
    return config;
}

wire::Value direct_ops_value(const DirectOpsConfig& config) {
    return wire::Value::object({
        {"directModeEnabled", wire::Value(config.direct_mode_enabled)},
        {"healthCronEnabled", wire::Value(config.health_cron_enabled)},
        {"lowBalanceThresholdUsd", wire::Value(config.low_balance_threshold_usd)},
        {"alertCooldownMs", wire::Value(config.alert_cooldown_ms)},
        {"selectBlockGraceMs", wire::Value(config.select_block_grace_ms)},
    });
}

// No bounds are checked on write. An out-of-range value is stored as given and only falls back to
// its default when read again.
void set_direct_ops_config(store::Database& db, const DirectOpsConfig& config) {
    const json stored{
        {"directModeEnabled", config.direct_mode_enabled},
        {"healthCronEnabled", config.health_cron_enabled},
        {"lowBalanceThresholdUsd", config.low_balance_threshold_usd},
        {"alertCooldownMs", config.alert_cooldown_ms},
        {"selectBlockGraceMs", config.select_block_grace_ms},
    };
    store::put_setting(db, kDirectOpsConfigKey, stored.dump());
}

}  // namespace lumora::shop
