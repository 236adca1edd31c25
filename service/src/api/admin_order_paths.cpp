/*
 * Serves the console's two after-sales actions: reissuing codes for an order and resending its
 * delivery. Both pass the same checks in order: a live staff token, then an Idempotency-Key
 * header, then a JSON object body with a non-empty orderId, and each failure answers before the
 * next check runs. The staff member, key and order then go to shop::reissue_order or
 * shop::resend_delivery inside the store, and the status and body they return are written
 * unchanged.
 */
#include "api/admin_order_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/presence.hpp"
#include "api/routes.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/reissue.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

// Bodies over 8 KiB are refused; the orderId member is capped at 64 bytes.
constexpr std::size_t kMaxBodyBytes = std::size_t{8} * 1024;
constexpr std::size_t kMaxOrderIdBytes = 64;

// Refusals carry ok: false next to the error text, the shape these paths answer with.
void refuse(httplib::Response& res, int status, std::string_view error) {
    write_json_status(res, status, {{"ok", false}, {"error", error}});
}

// The staff member and the request's key, or nothing after answering.
std::optional<shop::StaffAction> staff_action(store::Store& store,
                                              const shop::OrderRuntime& runtime,
                                              const httplib::Request& req, httplib::Response& res) {
    // Sign-in is checked before the key, so a request lacking both gets 401.
    const std::optional<shop::Admin> admin = require_admin(store, req, res, runtime.clock());
    if (!admin) {
        return std::nullopt;
    }
    std::optional<std::string> key;
    // read_idempotency_key answers a bad header itself and returns false; an absent header leaves
    // key empty and is refused just below.
    if (!read_idempotency_key(req, res, key)) {
        return std::nullopt;
    }
    if (!key) {
        refuse(res, 400, "缺少 Idempotency-Key 请求头：每次补发或重发都要带上本次操作的编号");
        return std::nullopt;
    }
    return shop::StaffAction{admin->id, admin->email, std::move(*key)};
}

// The body's orderId, trimmed, or nothing after answering 400.
std::optional<std::string> order_id_of(const nlohmann::json& body, httplib::Response& res) {
    const std::optional<std::string> text = json_text_member(body, "orderId", kMaxOrderIdBytes);
    // Trimming follows the cap, so "  A1  " becomes "A1" and an id of only spaces counts as
    // missing.
    std::string id(util::trimmed(text.value_or("")));
    if (id.empty()) {
        refuse(res, 400, "请求体必须带订单号 orderId");
        return std::nullopt;
    }
    return id;
}

void write_answer(httplib::Response& res, const shop::PlainAnswer& answer) {
    write_json_status(res, answer.status, answer.body);
}

void reissue(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
             httplib::Response& res) {
    const std::optional<shop::StaffAction> action = staff_action(store, runtime, req, res);
    if (!action) {
        return;
    }
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> order_id = order_id_of(*body, res);
    if (!order_id) {
        return;
    }
    const auto num = body->find("num");
    // Both the JSON type and the value are checked: 3 passes, while 3.0 or "3" fail
    // is_number_integer, and 0 or anything above shop::kMaxReissueNum fails the range.
    if (num == body->end() || !num->is_number_integer() || num->get<std::int64_t>() < 1 ||
        num->get<std::int64_t>() > shop::kMaxReissueNum) {
        refuse(res, 400, "补发数量 num 必须是 1 到 100 之间的整数");
        return;
    }
    shop::ReissueRequest request{*order_id, num->get<std::int64_t>(), std::nullopt};
    // An absent or null note leaves the request without one; any other non-string is refused.
    if (const auto note = body->find("note"); note != body->end() && !note->is_null()) {
        if (!note->is_string()) {
            refuse(res, 400, "备注 note 必须是文本");
            return;
        }
        // The note is cut to its limit before trimming, so leading spaces count against the limit,
        // and a note of only spaces is dropped.
        std::string text =
            bounded_text(note->get_ref<const std::string&>(), shop::kMaxReissueNoteChars);
        if (!util::trimmed(text).empty()) {
            request.note = std::string(util::trimmed(text));
        }
    }
    // Whether to act, or to replay an earlier answer for the same key, is decided inside
    // shop::reissue_order.
    write_answer(res, store.with([&](store::Database& db) {
        return shop::reissue_order(db, *action, request, runtime.clock());
    }));
}

void resend(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
            httplib::Response& res) {
    const std::optional<shop::StaffAction> action = staff_action(store, runtime, req, res);
    if (!action) {
        return;
    }
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> order_id = order_id_of(*body, res);
    if (!order_id) {
        return;
    }
    write_answer(res, store.with([&](store::Database& db) {
        return shop::resend_delivery(db, *action, *order_id, runtime.clock());
    }));
}

}  // namespace

void mount_admin_order_paths(PathTable& server, store::Store& store,
                             const std::shared_ptr<const shop::OrderRuntime>& runtime) {
    // Each handler holds its own copy of the runtime pointer and dereferences it on every request.
    server.Post("/api/admin/reissue",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    reissue(store, *runtime, req, res);
                });
    server.Post("/api/admin/resend-kami",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    resend(store, *runtime, req, res);
                });
}

}  // namespace lumora::api
