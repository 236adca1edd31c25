#include "api/runtime_config.hpp"

#include "store/settings.hpp"
#include "util/log.hpp"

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
    return {{"customerServiceEnabled", enabled}};
}

}  // namespace lumora::api
