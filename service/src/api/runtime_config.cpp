/*
 * Builds the public runtime config from every site switch under its field name. Both ad placement
 * switches are then ANDed with adsEnabled. supportTelegram is added only when its trimmed setting
 * is non-empty.
 */
#include "api/runtime_config.hpp"

#include <string>

#include "store/settings.hpp"
#include "util/text.hpp"

namespace lumora::api {

nlohmann::json runtime_config(store::Database& db) {
    nlohmann::json config = nlohmann::json::object();
    for (const shop::SiteSwitch& s : shop::kSiteSwitches) {
        config[std::string(s.field)] = shop::site_switch(db, s);
    }
    const bool ads = config["adsEnabled"].get<bool>();
    config["adsHomeEnabled"] = ads && config["adsHomeEnabled"].get<bool>();
    config["adsDetailEnabled"] = ads && config["adsDetailEnabled"].get<bool>();
    if (const auto handle = store::get_setting(db, kSupportTelegramKey)) {
        const std::string_view trimmed = util::trimmed(*handle);
        if (!trimmed.empty()) {
            config["supportTelegram"] = trimmed;
        }
    }
    return config;
}

}  // namespace lumora::api
