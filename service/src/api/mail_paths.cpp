/*
 * Serves the development outbox, plus the page pieces that other development pages reuse.
 * mail_page and mail_json read recent outbox mail through store.with and render it as HTML or as
 * JSON. A page starts with dev_page_head, has escaped content appended, is closed by hand and is
 * answered through write_dev_page, which adds the no-cache and content-security headers. Both
 * readable_time and iso_time turn epoch milliseconds into text through the wire layer's ISO
 * formatter.
 */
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

// The HTML page lists up to 50 mails; the JSON answer lists up to 20 for one address.
constexpr int kPageMails = 50;
constexpr int kJsonMails = 20;

// Milliseconds pass through a double into the ISO formatter; createdAt uses this text unchanged.
std::string iso_time(std::int64_t ms) {
    return wire::detail::iso_date_text(static_cast<double>(ms));
}

constexpr std::string_view kDevPageStyle =
    "body{font:15px/1.5 system-ui,sans-serif;margin:0 auto;max-width:760px;padding:24px;"
    "color:#1f2328;background:#f6f8fa}"
    "h1{font-size:22px;margin:0 0 4px}p.note{color:#57606a;margin:0 0 20px}"
    "article{background:#fff;border:1px solid #d0d7de;border-radius:10px;padding:14px 18px;"
    "margin:0 0 14px}h2{font-size:17px;margin:0 0 4px}"
    ".meta{color:#57606a;font-size:13px;margin:0 0 10px}"
    "pre{white-space:pre-wrap;word-break:break-word;font:14px/1.5 ui-monospace,monospace;"
    "background:#f6f8fa;border-radius:6px;padding:10px;margin:0}"
    "textarea,input{font:inherit;box-sizing:border-box;width:100%;margin:6px 0;padding:6px 8px;"
    "border:1px solid #d0d7de;border-radius:6px}button{font:inherit;padding:6px 14px}";

// Subject, address, time and body are each escaped before insertion. An empty outbox shows a note
// instead of articles.
void mail_page(store::Store& store, httplib::Response& res) {
    const std::vector<shop::OutboxMail> mails =
        store.with([](store::Database& db) { return shop::recent_mail(db, "", kPageMails); });
    std::string html = dev_page_head(
        "Outbox · 发件箱",
        "Mail the demo service would have sent, newest first; the page reloads every 5 seconds. "
        "演示服务发出的邮件（最新在前），每 5 秒自动刷新。",
        5);
    if (mails.empty()) {
        html += "<p>No mail yet. 还没有邮件。</p>\n";
    }
    for (const shop::OutboxMail& m : mails) {
        html += "<article><h2>" + html_escape(m.mail.subject) +
                "</h2><p class=\"meta\">To: " + html_escape(m.mail.to) + " · " +
                html_escape(readable_time(m.created_at)) + "</p><pre>" + html_escape(m.mail.body) +
                "</pre></article>\n";
    }
    // dev_page_head leaves body open, so each page closes it itself.
    html += "</body></html>\n";
    write_dev_page(res, html);
}

void mail_json(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::string to = req.get_param_value("to");
    // An empty or over-long address is refused before the store is touched.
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

// The text is rewritten only when it has at least 19 characters and a T at index 10. Characters
// 0–9 give the date and 11–18 the time; any fraction and zone are replaced by " UTC". Any other
// text is returned as it came.
std::string readable_time(std::int64_t ms) {
    std::string text = iso_time(ms);
    if (text.size() >= 19 && text[10] == 'T') {
        text = text.substr(0, 10) + " " + text.substr(11, 8) + " UTC";
    }
    return text;
}

// title and note are inserted unescaped, and title appears twice (in title and in h1). A
// reload_seconds of 0 or less adds no refresh tag. The result ends inside body, right after the
// note.
std::string dev_page_head(std::string_view title, std::string_view note, int reload_seconds) {
    std::string html =
        "<!doctype html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    if (reload_seconds > 0) {
        html += "<meta http-equiv=\"refresh\" content=\"";
        html += std::to_string(reload_seconds);
        html += "\">";
    }
    html += "<title>";
    html += title;
    html += "</title><style>";
    html += kDevPageStyle;
    html += "</style></head><body><h1>";
    html += title;
    html += "</h1><p class=\"note\">";
    html += note;
    html += "</p>\n";
    return html;
}

void write_dev_page(httplib::Response& res, const std::string& html) {
    res.status = 200;
    res.set_content(html, "text/html; charset=utf-8");
    res.set_header("Cache-Control", "no-store");
    // Pages show outside text (mail, chat): even if escaping failed, nothing in it could run,
    // and their forms post only back to the service.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_header("X-Content-Type-Options", "nosniff");
}

// Replaces the five characters that can end HTML text or a quoted attribute of either quote style.
// Every other byte, UTF-8 included, is copied as it is. The input size serves as a lower bound for
// reserve.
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
