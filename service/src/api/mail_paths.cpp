#include "api/mail_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/customers.hpp"
#include "shop/mail.hpp"
#include "store/store.hpp"
#include "wire/js_date.hpp"

namespace lumora::api {
namespace {

constexpr int kPageMails = 50;
constexpr int kJsonMails = 20;

std::string iso_time(std::int64_t ms) {
    return wire::detail::iso_date_text(static_cast<double>(ms));
}

// "2025-06-15T15:06:40.000Z" → "2025-06-15 15:06:40 UTC".
std::string readable_time(std::int64_t ms) {
    std::string text = iso_time(ms);
    if (text.size() >= 19 && text[10] == 'T') {
        text = text.substr(0, 10) + " " + text.substr(11, 8) + " UTC";
    }
    return text;
}

constexpr std::string_view kPageHead =
    "<!doctype html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<meta http-equiv=\"refresh\" content=\"5\">"
    "<title>Outbox · 发件箱</title><style>"
    "body{font:15px/1.5 system-ui,sans-serif;margin:0 auto;max-width:760px;padding:24px;"
    "color:#1f2328;background:#f6f8fa}"
    "h1{font-size:22px;margin:0 0 4px}p.note{color:#57606a;margin:0 0 20px}"
    "article{background:#fff;border:1px solid #d0d7de;border-radius:10px;padding:14px 18px;"
    "margin:0 0 14px}h2{font-size:17px;margin:0 0 4px}"
    ".meta{color:#57606a;font-size:13px;margin:0 0 10px}"
    "pre{white-space:pre-wrap;word-break:break-word;font:14px/1.5 ui-monospace,monospace;"
    "background:#f6f8fa;border-radius:6px;padding:10px;margin:0}"
    "</style></head><body><h1>Outbox · 发件箱</h1>"
    "<p class=\"note\">Mail the demo service would have sent, newest first; the page reloads "
    "every 5 seconds. 演示服务发出的邮件（最新在前），每 5 秒自动刷新。</p>\n";

void mail_page(store::Store& store, httplib::Response& res) {
    const std::vector<shop::OutboxMail> mails =
        store.with([](store::Database& db) { return shop::recent_mail(db, "", kPageMails); });
    std::string html(kPageHead);
    if (mails.empty()) {
        html += "<p>No mail yet. 还没有邮件。</p>\n";
    }
    for (const shop::OutboxMail& m : mails) {
        html += "<article><h2>" + html_escape(m.mail.subject) +
                "</h2><p class=\"meta\">To: " + html_escape(m.mail.to) + " · " +
                html_escape(readable_time(m.created_at)) + "</p><pre>" + html_escape(m.mail.body) +
                "</pre></article>\n";
    }
    html += "</body></html>\n";
    res.status = 200;
    res.set_content(html, "text/html; charset=utf-8");
    res.set_header("Cache-Control", "no-store");
    // Mail text is outside text: even if escaping failed, nothing in it could run.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_header("X-Content-Type-Options", "nosniff");
}

void mail_json(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::string to = req.get_param_value("to");
    if (to.empty() || to.size() > shop::kMaxEmailLength) {
        write_json_error(res, 400, "需要查询参数 to");
        return;
    }
    const std::vector<shop::OutboxMail> mails =
        store.with([&](store::Database& db) { return shop::recent_mail(db, to, kJsonMails); });
    nlohmann::json list = nlohmann::json::array();
    for (const shop::OutboxMail& m : mails) {
        list.push_back({{"id", m.id},
                        {"to", m.mail.to},
                        {"subject", m.mail.subject},
                        {"body", m.mail.body},
                        {"kind", m.mail.kind},
                        {"createdAt", iso_time(m.created_at)}});
    }
    write_json_ok(res, {{"mails", std::move(list)}});
}

}  // namespace

bool is_dev_page_path(std::string_view path) { return path == "/dev" || path.starts_with("/dev/"); }

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void mount_mail_paths(PathTable& server, store::Store& store) {
    server.Get(
        std::string(kDevMailPagePath),
        [&store](const httplib::Request&, httplib::Response& res) { mail_page(store, res); });
    server.Get("/api/dev/mail", [&store](const httplib::Request& req, httplib::Response& res) {
        mail_json(store, req, res);
    });
}

}  // namespace lumora::api
