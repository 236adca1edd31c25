/*
 * Registers the console's settings procedures on the router. Each handler is wrapped with the
 * runtime by staff_only, or by staff_handler for the switch toggles. Most handlers pass the
 * database and input reader straight to functions from site_settings.hpp or the proxy and
 * support-integration headers. The two proxy procedures also receive the proxy pool read from the
 * process environment.
 */
#include "shop/site_settings_procedures.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "shop/admin_guard.hpp"
#include "shop/proxy_config.hpp"
#include "shop/site_settings.hpp"
#include "shop/support_integration.hpp"

namespace lumora::shop {
namespace {

using Db = store::Database&;
using In = const rpc::InputReader&;

// The variable is read at each call rather than cached, and the answer is nullopt when it is
// unset.
std::optional<std::string> env_proxy_pool() {
    const char* env = std::getenv(kProxyPoolEnv);
    return env != nullptr ? std::optional<std::string>(env) : std::nullopt;
}

}  // namespace

void register_site_settings_procedures(rpc::Router& router,
                                       const std::shared_ptr<const OrderRuntime>& runtime) {
    router.query("settings.getAll", staff_only(runtime, [](Db db, In, std::int64_t) {
                     return settings_snapshot(db);
                 }));
    // Registers one toggle per entry of kSiteSwitches, under that entry's procedure name.
    // Capturing s by reference holds because the array is a namespace-scope constant that outlives
    // the router.
    for (const SiteSwitch& s : kSiteSwitches) {
        router.mutation(std::string(s.procedure),
                        staff_handler(runtime, [&s](Db db, const wire::Value& input, std::int64_t) {
                            const rpc::InputReader in(input);
                            // The toggle needs an explicit enabled boolean, and it answers with
                            // the value it stored.
                            const bool on = in.require_bool("enabled");
                            set_site_switch(db, s, on);
                            return wire::Value::object(
                                {{"success", wire::Value(true)}, {"enabled", wire::Value(on)}});
                        }));
    }
    router.mutation("settings.set", staff_only(runtime, [](Db db, In in, std::int64_t) {
                        return set_setting(db, in);
                    }));
    router.mutation("settings.delete", staff_only(runtime, [](Db db, In in, std::int64_t) {
                        return delete_setting(db, in);
                    }));
    router.mutation("settings.setCardLayout", staff_only(runtime, [](Db db, In in, std::int64_t) {
                        return set_card_layout(db, in);
                    }));
    router.query("settings.getProxyConfig", staff_only(runtime, [](Db db, In, std::int64_t) {
                     return proxy_value(read_proxy_settings(db, env_proxy_pool()));
                 }));
    router.mutation("settings.setProxyConfig", staff_only(runtime, [](Db db, In in, std::int64_t) {
                        return set_proxy_settings(db, in, env_proxy_pool());
                    }));
    router.query(
        "settings.getSupportIntegrationConfig",
        staff_only(runtime, [](Db db, In, std::int64_t) { return support_integration_value(db); }));
    router.mutation("settings.setSupportIntegrationConfig",
                    staff_only(runtime, [](Db db, In in, std::int64_t) {
                        return set_support_integration(db, in);
                    }));
}

}  // namespace lumora::shop
