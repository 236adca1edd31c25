#include "api/runtime_config.hpp"

#include "store/settings.hpp"
#include "util/log.hpp"
#include "util/text.hpp"

namespace lumora::api {

nlohmann::json runtime_config(store::Database& db) {
    bool enabled = true;
    if (const auto stored = store::get_setting(db, kCustomerServiceEnabledKey)) {
        if (const auto flag = store::parse_flag(*stored)) {
            enabled = *flag;
        } else {
            util::log_warning("setting customer_service_enabled is not a flag; keeping it on");
        }
    }
    nlohmann::json config{{"customerServiceEnabled", enabled}};
    if (const auto handle = store::get_setting(db, kSupportTelegramKey)) {
        const std::string_view trimmed = util::trimmed(*handle);
        if (!trimmed.empty()) {
            config["supportTelegram"] = trimmed;
        }
    }
    return config;
}

}  // namespace lumora::api
