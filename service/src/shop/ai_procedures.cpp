/*
 * Registers the staff console's AI procedures on the router: provider settings, per-group module
 * config, usage reports and prompts. Every handler goes through staff_only with the shared
 * runtime; reads are queries and writes are mutations.
 */
#include "shop/ai_procedures.hpp"

#include <stdexcept>

#include "shop/admin_guard.hpp"
#include "shop/ai_module_config.hpp"
#include "shop/ai_prompts.hpp"
#include "shop/ai_providers.hpp"
#include "shop/ai_usage.hpp"

namespace lumora::shop {

void register_ai_procedures(rpc::Router& router,
                            const std::shared_ptr<const OrderRuntime>& runtime) {
    // A null runtime is refused before any route is added, so the router is never left
    // half-registered.
    if (!runtime) {
        throw std::invalid_argument("staff procedures need a runtime");
    }
    // The lambdas adapt functions that need only the database to the handler shape staff_only
    // takes, and they ignore the input and the time.
    router.query("settings.getProviders",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader&,
                                        std::int64_t) { return provider_list(db); }));
    router.mutation("settings.addProvider", staff_only(runtime, add_provider));
    router.mutation("settings.updateProvider", staff_only(runtime, update_provider));
    router.mutation("settings.reorderProviders", staff_only(runtime, reorder_providers));
    router.mutation("settings.deleteProvider", staff_only(runtime, delete_provider));
    router.query("settings.getModuleConfig",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader&,
                                        std::int64_t) { return module_config(db); }));
    router.mutation("settings.setModuleConfig", staff_only(runtime, set_module_config));

    router.query("settings.getUsageStats", staff_only(runtime, usage_stats));
    router.query("settings.getUsageCalendarSummary", staff_only(runtime, usage_calendar));
    router.query("settings.getUsageDay", staff_only(runtime, usage_day));
    router.query("settings.getUsageHistory", staff_only(runtime, usage_history));
    router.query("settings.getUsageLogDetail", staff_only(runtime, usage_log_detail));

    router.query("prompts.listPrompts",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader&,
                                        std::int64_t) { return prompt_list(db); }));
    router.mutation("prompts.setPrompt", staff_only(runtime, set_prompt));
    router.mutation("prompts.resetPrompt", staff_only(runtime, reset_prompt));
}

}  // namespace lumora::shop
