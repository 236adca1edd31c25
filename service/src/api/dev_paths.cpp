/*
 * Three development helpers with no staff check, each reaching the store through store.with.
 * customer_session signs a customer in by email alone: it normalises the address and, in one
 * transaction, creates the customer if needed and a session, then returns the token. presence_list
 * turns the most recent visitor records into JSON. app_release passes the body to offer_release
 * and answers with the app_version record read back.
 */
#include "api/dev_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/app_version.hpp"
#include "api/path_table.hpp"
#include "api/presence.hpp"
#include "api/routes.hpp"
#include "shop/customers.hpp"
#include "store/store.hpp"
#include "wire/js_date.hpp"

namespace lumora::api {
namespace {

// Every answer here carries no-store, so neither session tokens nor presence data stay in caches.
void write_json(httplib::Response& res, const nlohmann::json& body) {
    res.status = 200;
    res.set_content(body.dump(), "application/json");
    res.set_header("Cache-Control", "no-store");
}

// A missing coordinate is sent as null rather than left out, so every visitor has the same
// members.
nlohmann::json optional_number(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The answer carries the token, so it must never be logged; the request log
// names only the method, path and status.
void customer_session(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    // The size is checked before parsing, so a large body is never parsed.
    if (req.body.size() > kMaxDevBodyBytes) {
        write_json_error(res, 413, "请求体过大");
        return;
    }
    // With exceptions off, malformed JSON yields a discarded value. find is only called on an
    // object; otherwise email is set to end().
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    const auto email = body.is_object() ? body.find("email") : body.end();
    if (body.is_discarded() || !body.is_object() || email == body.end() || !email->is_string()) {
        write_json_error(res, 400, "请求体必须是带 email 的 JSON 对象");
        return;
    }
    // Normalising comes first, so the plausibility check and the customer lookup both use the same
    // form of the address.
    const std::string address = shop::normalize_email(email->get_ref<const std::string&>());
    if (!shop::is_plausible_email(address)) {
        write_json_error(res, 400, "邮箱格式不正确");
        return;
    }
    const std::string token = store.with([&](store::Database& db) {
        // The customer and the session commit together, and both use the same now value.
        store::Transaction transaction(db);
        const std::int64_t now = shop::now_ms();
        const shop::Customer customer = shop::ensure_customer(db, address, now);
        std::string created = shop::create_session(db, customer.id, now);
        transaction.commit();
        return created;
    });
    write_json(res, {{"sessionToken", token}});
}

void presence_list(store::Store& store, httplib::Response& res) {
    const std::vector<VisitorRecord> visitors =
        store.with([](store::Database& db) { return recent_visitors(db, 0, kDevPresenceLimit); });
    nlohmann::json list = nlohmann::json::array();
    for (const VisitorRecord& v : visitors) {
        list.push_back({
            {"visitorId", v.visitor_id},
            {"email", v.email},
            {"path", v.path},
            {"lat", optional_number(v.lat)},
            {"lng", optional_number(v.lng)},
            {"geoCountry", v.geo_country},
            {"place", v.place},
            {"lastSeen", wire::detail::iso_date_text(static_cast<double>(v.last_seen))},
        });
    }
    write_json(res, {{"visitors", std::move(list)}});
}

void app_release(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > kMaxReleaseBodyBytes) {
        write_json_error(res, 413, "请求体过大");
        return;
    }
    // An unparsable body becomes a discarded value. offer_release rejects any non-object with its
    // own message, so no separate parse check is needed.
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    const std::optional<std::string> problem =
        store.with([&](store::Database& db) { return offer_release(db, body); });
    if (problem) {
        write_json_error(res, 400, *problem);
        return;
    }
    // The answer is read back through app_version, so it matches what GET /api/app/version now
    // returns.
    write_json(res, store.with(app_version));
}

}  // namespace

// The handlers capture the store by reference and check no session at all.
void mount_dev_paths(PathTable& server, store::Store& store) {
    server.Post("/api/dev/customer-session",
                [&store](const httplib::Request& req, httplib::Response& res) {
                    customer_session(store, req, res);
                });
    server.Get("/api/dev/presence", [&store](const httplib::Request&, httplib::Response& res) {
        presence_list(store, res);
    });
    server.Post("/api/dev/app-release",
                [&store](const httplib::Request& req, httplib::Response& res) {
                    app_release(store, req, res);
                });
}

}  // namespace lumora::api
