// The development stand-ins for the staff side of the chat (see
// support_paths.hpp).
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/mail_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "api/support_paths.hpp"
#include "shop/customers.hpp"
#include "shop/support_input.hpp"
#include "shop/support_sessions.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

// One 64 KiB bound caps both the whole request body and its content member. The content must also
// pass trimmed_message.
constexpr std::size_t kMaxAgentReplyBodyBytes = 64 * 1024;
constexpr std::size_t kMaxAgentNameBytes = 64;
// At most this many sessions are returned by the JSON list.
constexpr int kDevListLimit = 50;
// Used when agentName is absent from the JSON, or empty in the form.
constexpr std::string_view kDefaultAgentName = "Lumora support";

// An agent's message in a live chat, which is with a person from now on;
// nothing when the chat is unknown or closed.
std::optional<std::int64_t> post_agent_reply(store::Store& store,
                                             const shop::SupportRuntime& runtime,
                                             const std::string& session_id,
                                             const std::string& content, const std::string& agent) {
    // Read once, so the message's time and the session's activity time are the same.
    const std::int64_t now = runtime.clock();
    return store.with([&](store::Database& db) {
        // Every step shares this transaction. The early return below skips the commit.
        store::Transaction tx(db);
        if (!shop::live_support_session(db, session_id)) {
            return std::optional<std::int64_t>();
        }
        shop::SupportMessage message;
        message.role = "agent";
        message.content = content;
        message.agent_name = agent;
        const std::int64_t added = shop::append_support_message(db, session_id, message, now);
        // After this, plan_reply in support_paths.cpp answers only "done" for this chat, because
        // it requires kStatusAi.
        shop::set_support_status(db, session_id, shop::kStatusHuman);
        // The agent has seen the conversation up to here.
        if (const std::int64_t read = shop::latest_user_message_id(db, session_id); read > 0) {
            shop::set_agent_read_until(db, session_id, read);
        }
        shop::touch_support_session(db, session_id, now);
        tx.commit();
        return std::optional<std::int64_t>(added);
    });
}

void agent_reply(store::Store& store, const shop::SupportRuntime& runtime,
                 const httplib::Request& req, httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxAgentReplyBodyBytes);
    // An empty optional means json_object_body has already filled in the response, so this only
    // returns.
    if (!body) {
        return;
    }
    const std::optional<std::string> session_id =
        json_text_member(*body, "sessionId", shop::kMaxSessionIdChars);
    const std::optional<std::string> raw =
        json_text_member(*body, "content", kMaxAgentReplyBodyBytes);
    // A missing content becomes "" and is then refused together with one that trims to empty or
    // that trimmed_message rejects.
    const std::optional<std::string> content = shop::trimmed_message(raw.value_or(""));
    if (!session_id || !content || content->empty()) {
        write_json_error(res, 400,
                         "请求体必须是带 sessionId 和 content（最多 4000 字）的 JSON 对象");
        return;
    }
    const std::string agent = json_text_member(*body, "agentName", kMaxAgentNameBytes)
                                  .value_or(std::string(kDefaultAgentName));
    const std::optional<std::int64_t> id =
        post_agent_reply(store, runtime, *session_id, *content, agent);
    // No id means the chat was unknown or already closed when the transaction ran.
    if (!id) {
        write_json_error(res, 404, "会话不存在");
        return;
    }
    write_json_ok(res, {{"id", *id}});
}

void session_list(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    // Normalised before the length check. An empty e-mail lists every session.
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

constexpr std::string_view kDevSupportPagePath = "/dev/support";
// The page shows the 20 newest chats and the last four messages of each.
constexpr int kPageSessions = 20;
constexpr std::size_t kPageMessagesPerSession = 4;

void session_page(store::Store& store, httplib::Response& res) {
    struct Shown {
        shop::SupportSession session;
        std::vector<shop::SupportMessage> messages;
    };
    // All sessions and their full message lists are read in one store call. The HTML is built
    // afterwards, outside the store.
    const std::vector<Shown> shown = store.with([](store::Database& db) {
        std::vector<Shown> list;
        for (shop::SupportSession& s : shop::support_sessions_for_email(db, "", kPageSessions)) {
            std::vector<shop::SupportMessage> messages = shop::support_messages(db, s.id);
            list.push_back({std::move(s), std::move(messages)});
        }
        return list;
    });
    std::string html = dev_page_head(
        "Support chats · 客服会话",
        "The newest chats of the demo service. Answer one as a human agent: the customer sees it "
        "within a few seconds. 演示服务最新的客服会话；以人工客服身份回复，顾客几秒内即可看到。"
        " <a href=\"/dev/support\">Refresh · 刷新</a>");
    if (shown.empty()) {
        html += "<p>No chats yet. 还没有会话。</p>\n";
    }
    for (const Shown& item : shown) {
        const shop::SupportSession& s = item.session;
        html += "<article><h2>";
        // Every stored value passes html_escape before it is written into the page.
        html += html_escape(s.email.value_or("(no e-mail · 未留邮箱)"));
        html += s.email_verified ? " ✓" : "";
        html += "</h2><p class=\"meta\">";
        html += html_escape(s.status) + " · " + html_escape(s.locale) + " · " +
                html_escape(readable_time(s.last_active_at)) + "</p>";
        // Example: 10 messages give from = 6, showing messages 6 to 9. Three messages give from =
        // 0, showing all of them.
        const std::size_t from = item.messages.size() > kPageMessagesPerSession
                                     ? item.messages.size() - kPageMessagesPerSession
                                     : 0;
        for (std::size_t i = from; i < item.messages.size(); ++i) {
            const shop::SupportMessage& m = item.messages[i];
            html += "<pre>" + html_escape(m.role) + ": " + html_escape(m.content) +
                    (m.image_url ? " [picture · 图片]" : "") + "</pre>";
        }
        // Closed chats show their history only, with no reply form.
        if (!s.closed()) {
            html +=
                "<form method=\"post\" action=\"/dev/support/reply\">"
                "<input type=\"hidden\" name=\"sessionId\" value=\"" +
                html_escape(s.id) +
                "\"><textarea name=\"content\" rows=\"2\" required "
                "aria-label=\"Reply · 回复\"></textarea>"
                "<input name=\"agentName\" placeholder=\"Agent name · 客服名\" "
                "aria-label=\"Agent name · 客服名\"><button>Send · 发送</button></form>";
        }
        html += "</article>\n";
    }
    html += "</body></html>\n";
    write_dev_page(res, html);
}

void page_reply(store::Store& store, const shop::SupportRuntime& runtime,
                const httplib::Request& req, httplib::Response& res) {
    const std::string session_id = req.get_param_value("sessionId");
    const std::optional<std::string> content =
        shop::trimmed_message(req.get_param_value("content"));
    // Cut to 64 bytes, not characters.
    std::string agent = req.get_param_value("agentName").substr(0, kMaxAgentNameBytes);
    if (agent.empty()) {
        agent = kDefaultAgentName;
    }
    // Every failure, including an unknown or closed session, collapses into one 400 JSON error,
    // even though this is a form post.
    if (session_id.empty() || session_id.size() > shop::kMaxSessionIdChars || !content ||
        content->empty() || !post_agent_reply(store, runtime, session_id, *content, agent)) {
        write_json_error(res, 400, "会话不存在或回复为空");
        return;
    }
    // 303 sends the browser back to the page with a GET, so refreshing it does not post the reply
    // again.
    res.status = 303;
    res.set_header("Location", std::string(kDevSupportPagePath));
}

void page_close(store::Store& store, const shop::SupportRuntime& runtime,
                const httplib::Request& req, httplib::Response& res) {
    const std::string session_id = req.get_param_value("sessionId");
    const std::int64_t now = runtime.clock();
    // Over-long ids never reach the store, because && short-circuits. Any false result from the
    // close becomes the 400 below.
    const bool closed =
        session_id.size() <= shop::kMaxSessionIdChars && store.with([&](store::Database& db) {
            store::Transaction tx(db);
            const bool done = shop::close_support_session(db, session_id, now);
            tx.commit();
            return done;
        });
    if (!closed) {
        write_json_error(res, 400, "会话不存在或已结束");
        return;
    }
    res.status = 303;
    res.set_header("Location", std::string(kDevSupportPagePath));
}

}  // namespace

// Called only from mount_support_paths, and there only with demo. The store must outlive the
// server, since it is captured by reference.
void mount_support_dev_paths(PathTable& server, store::Store& store,
                             const std::shared_ptr<const shop::SupportRuntime>& runtime) {
    server.Post("/api/dev/support/agent-reply",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    agent_reply(store, *runtime, req, res);
                });
    server.Get(
        std::string(kDevSupportPagePath),
        [&store](const httplib::Request&, httplib::Response& res) { session_page(store, res); });
    server.PostForm("/dev/support/reply",
                    [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                        page_reply(store, *runtime, req, res);
                    });
    server.PostForm("/dev/support/close",
                    [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                        page_close(store, *runtime, req, res);
                    });
    server.Get("/api/dev/support/sessions",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   session_list(store, req, res);
               });
}

}  // namespace lumora::api
