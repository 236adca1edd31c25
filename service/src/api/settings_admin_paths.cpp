/*
 * Mounts two staff-only POST paths, each passing require_admin with the runtime's clock before
 * doing anything. proxy/invalidate just answers ok. support-im-test runs
 * shop::support_integration_test inside store.with and serialises its result through
 * wire::to_json. The store is held by reference; the runtime is held by a shared_ptr copy.
 */
#include "api/settings_admin_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/support_integration.hpp"
#include "store/store.hpp"

namespace lumora::api {

void mount_settings_admin_paths(PathTable& server, store::Store& store,
                                const std::shared_ptr<const shop::OrderRuntime>& runtime) {
    server.Post("/api/admin/proxy/invalidate",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    // When require_admin fails, the handler writes nothing further; the 401 answer
                    // comes from that check.
                    if (require_admin(store, req, res, runtime->clock())) {
                        write_json_ok(res, {{"ok", true}});
                    }
                });
    server.Post("/api/admin/support-im-test",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    if (!require_admin(store, req, res, runtime->clock())) {
                        return;
                    }
                    write_json_ok(res, wire::to_json(store.with([](store::Database& db) {
                                      return shop::support_integration_test(db);
                                  })));
                });
}

}  // namespace lumora::api
