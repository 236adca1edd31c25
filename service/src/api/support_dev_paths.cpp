// The development stand-ins for the staff side of the chat (see
// support_paths.hpp).
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "api/support_paths.hpp"
#include "shop/customers.hpp"
#include "shop/support_input.hpp"
#include "shop/support_sessions.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

constexpr std::size_t kMaxAgentReplyBodyBytes = 64 * 1024;
constexpr std::size_t kMaxAgentNameBytes = 64;
constexpr int kDevListLimit = 50;
constexpr std::string_view kDefaultAgentName = "Lumora support";

void agent_reply(store::Store& store, const shop::SupportRuntime& runtime,
                 const httplib::Request& req, httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxAgentReplyBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> session_id =
        json_text_member(*body, "sessionId", shop::kMaxSessionIdChars);
    const std::optional<std::string> raw =
        json_text_member(*body, "content", kMaxAgentReplyBodyBytes);
    const std::optional<std::string> content = shop::trimmed_message(raw.value_or(""));
    if (!session_id || !content || content->empty()) {
        write_json_error(res, 400,
                         "请求体必须是带 sessionId 和 content（最多 4000 字）的 JSON 对象");
        return;
    }
    const std::string agent = json_text_member(*body, "agentName", kMaxAgentNameBytes)
                                  .value_or(std::string(kDefaultAgentName));
    const std::int64_t now = runtime.clock();
    const std::optional<std::int64_t> id = store.with([&](store::Database& db) {
        store::Transaction tx(db);
        if (!shop::live_support_session(db, *session_id)) {
            return std::optional<std::int64_t>();
        }
        shop::SupportMessage message;
        message.role = "agent";
        message.content = *content;
        message.agent_name = agent;
        const std::int64_t added = shop::append_support_message(db, *session_id, message, now);
        shop::set_support_status(db, *session_id, shop::kStatusHuman);
        // The agent has seen the conversation up to here.
        if (const std::int64_t read = shop::latest_user_message_id(db, *session_id); read > 0) {
            shop::set_agent_read_until(db, *session_id, read);
        }
        shop::touch_support_session(db, *session_id, now);
        tx.commit();
        return std::optional<std::int64_t>(added);
    });
    if (!id) {
        write_json_error(res, 404, "会话不存在");
        return;
    }
    write_json_ok(res, {{"id", *id}});
}

void session_list(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::string email = shop::normalize_email(req.get_param_value("email"));
    if (email.size() > shop::kMaxEmailLength) {
        write_json_error(res, 400, "邮箱过长");
        return;
    }
    const std::vector<shop::SupportSession> sessions = store.with([&](store::Database& db) {
        return shop::support_sessions_for_email(db, email, kDevListLimit);
    });
    nlohmann::json list = nlohmann::json::array();
    for (const shop::SupportSession& s : sessions) {
        list.push_back({{"id", s.id},
                        {"status", s.status},
                        {"email", s.email ? nlohmann::json(*s.email) : nlohmann::json(nullptr)},
                        {"verified", s.email_verified}});
    }
    write_json_ok(res, {{"sessions", std::move(list)}});
}

}  // namespace

void mount_support_dev_paths(PathTable& server, store::Store& store,
                             const std::shared_ptr<const shop::SupportRuntime>& runtime) {
    server.Post("/api/dev/support/agent-reply",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    agent_reply(store, *runtime, req, res);
                });
    server.Get("/api/dev/support/sessions",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   session_list(store, req, res);
               });
}

}  // namespace lumora::api
