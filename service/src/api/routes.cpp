/*
 * Mounts every plain JSON path on the PathTable and holds the helpers those paths share. The
 * shared helpers write JSON answers and read bodies, text members and the Idempotency-Key header.
 * mount_api always mounts the public reads, presence, geocoding, support and staff sign-in. The
 * development and mail paths come only with demo, and the order-dependent group only when an
 * OrderRuntime is given. Handlers capture the store by reference, so it must outlive the server.
 * Every JSON answer written here carries Cache-Control: no-store.
 */
#include "api/routes.hpp"

#include <httplib.h>

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "api/admin_auth_paths.hpp"
#include "api/admin_order_paths.hpp"
#include "api/admin_product_paths.hpp"
#include "api/ai_paths.hpp"
#include "api/app_version.hpp"
#include "api/balance_paths.hpp"
#include "api/catalogue_admin_paths.hpp"
#include "api/dev_paths.hpp"
#include "api/logical_variant_paths.hpp"
#include "api/mail_paths.hpp"
#include "api/orders_paths.hpp"
#include "api/partner_paths.hpp"
#include "api/path_table.hpp"
#include "api/presence.hpp"
#include "api/recharge_paths.hpp"
#include "api/reverse_geocode.hpp"
#include "api/runtime_config.hpp"
#include "api/settings_admin_paths.hpp"
#include "api/skill_paths.hpp"
#include "api/support_paths.hpp"
#include "shop/idempotency.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/skills_fetch.hpp"
#include "shop/support_runtime.hpp"
#include "store/store.hpp"
#include "util/log.hpp"

namespace lumora::api {
namespace {

using Reader = std::function<nlohmann::json(store::Database&)>;

// A GET path whose answer is read from the store.
httplib::Server::Handler reading(store::Store& store, Reader reader) {
    // The reader is moved into the handler and the store is held by reference. Anything derived
    // from std::exception is logged with the path and becomes 500. Other thrown types are not
    // caught here.
    return
        [&store, reader = std::move(reader)](const httplib::Request& req, httplib::Response& res) {
            try {
                const nlohmann::json body = store.with(reader);
                res.status = 200;
                res.set_content(body.dump(), "application/json");
                res.set_header("Cache-Control", "no-store");
            } catch (const std::exception& e) {
                util::log_error("GET " + req.path + " failed: " + e.what());
                write_json_error(res, 500, "服务器内部错误");
            }
        };
}

}  // namespace

// The character after the prefix must be '/', so "/api" and "/api/x" match but "/apix" does not.
bool is_api_path(std::string_view path) {
    return path.starts_with(kApiPrefix) &&
           (path.size() == kApiPrefix.size() || path[kApiPrefix.size()] == '/');
}

void mount_api(PathTable& server, store::Store& store, bool demo,
               const std::shared_ptr<const shop::OrderRuntime>& orders,
               std::shared_ptr<const shop::SupportRuntime> support) {
    server.Get("/api/public/runtime-config", reading(store, runtime_config));
    server.Get("/api/app/version", reading(store, app_version));
    mount_presence(server, store);
    mount_reverse_geocode(server);
    // From here on support is non-null, which the support->ai reads further down rely on.
    if (!support) {
        support = std::make_shared<const shop::SupportRuntime>();
    }
    mount_support_paths(server, store, support, demo);
    // Staff sign-in keeps the orders' clock, which tests move by hand.
    mount_admin_auth_paths(server, store, demo,
                           orders ? orders->clock : AdminClock(shop::system_now_ms));
    if (demo) {
        mount_dev_paths(server, store);
        mount_mail_paths(server, store);
    }
    // Without an order runtime, none of these paths exist, the recharge and balance paths
    // included.
    if (orders) {
        mount_order_paths(server, store, orders, demo);
        mount_recharge_paths(server, store, orders, demo);
        mount_balance_paths(server, store, orders);
        mount_partner_paths(server, store, orders, demo);
        mount_admin_order_paths(server, store, orders);
        mount_catalogue_admin_paths(server, store, orders, demo);
        mount_logical_variant_paths(server, store, orders);
        mount_admin_product_paths(server, store, orders);
        mount_settings_admin_paths(server, store, orders);
        mount_ai_paths(server, store, orders, support->ai);
        mount_skill_paths(server, store, orders, support->ai,
                          std::make_shared<const shop::SkillFetcher>());
    }
}

// The message goes through nlohmann::json, so quotes and control characters in it are escaped in
// the body.
void write_json_error(httplib::Response& res, int status, std::string_view message) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
    res.set_header("Cache-Control", "no-store");
}

void write_not_found(httplib::Response& res) { write_json_error(res, 404, "未找到"); }

void write_json_ok(httplib::Response& res, const nlohmann::json& body) {
    write_json_status(res, 200, body);
}

void write_json_status(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
    res.set_header("Cache-Control", "no-store");
}

// key is reset first, so it is empty whenever the function returns false or the header is absent.
// Two headers are rejected even when both values would pass on their own.
bool read_idempotency_key(const httplib::Request& req, httplib::Response& res,
                          std::optional<std::string>& key) {
    key.reset();
    const std::size_t count = req.get_header_value_count("Idempotency-Key");
    if (count == 0) {
        return true;
    }
    std::string value = req.get_header_value("Idempotency-Key");
    if (count > 1 || !shop::is_idempotency_key(value)) {
        write_json_error(res, 400, "Idempotency-Key 必须是 1 到 128 个可见 ASCII 字符");
        return false;
    }
    key = std::move(value);
    return true;
}

// A non-string member, an empty string or one longer than max_bytes gives nothing. The length
// counts bytes, not characters. Whitespace-only text passes, so callers that need content trim it
// themselves.
std::optional<std::string> json_text_member(const nlohmann::json& body, std::string_view name,
                                            std::size_t max_bytes) {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        return std::nullopt;
    }
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty() || text.size() > max_bytes) {
        return std::nullopt;
    }
    return text;
}

// The size check comes before parsing, so an oversized body is never parsed. With exceptions
// turned off, parse returns a discarded value on bad JSON. Arrays and scalars parse but are
// rejected with the same 400.
std::optional<nlohmann::json> json_object_body(const httplib::Request& req, httplib::Response& res,
                                               std::size_t max_bytes) {
    if (req.body.size() > max_bytes) {
        write_json_error(res, 413, "请求体过大");
        return std::nullopt;
    }
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        write_json_error(res, 400, "请求体必须是 JSON 对象");
        return std::nullopt;
    }
    return body;
}

}  // namespace lumora::api
