/*
 * Reads and checks the chat procedures' input fields. Each helper takes one field from an
 * rpc::InputReader, caps its length, normalises it and throws BAD_REQUEST on bad input.
 * is_own_picture ties a picture URL to the session that uploaded it.
 */
#include "shop/support_input.hpp"

#include <nlohmann/json.hpp>

#include "rpc/error.hpp"
#include "shop/customers.hpp"
#include "shop/support_sessions.hpp"
#include "shop/uploads.hpp"

namespace lumora::shop {
namespace {

// Read generously, so that a message padded with blank lines still gets its
// own "too long" answer after trimming.
constexpr std::size_t kMaxRawMessageChars = 4 * kMaxMessageChars;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

std::string session_id_of(const rpc::InputReader& in) {
    in.require_object();
    return in.require_string("sessionId", kMaxSessionIdChars);
}

std::optional<std::string> chat_email_of(const rpc::InputReader& in) {
    const std::optional<std::string> given = in.optional_string("email", kMaxEmailLength);
    if (!given) {
        return std::nullopt;
    }
    std::string email = normalize_email(*given);
    // An address that normalises to empty is treated as absent, not as an error.
    if (email.empty()) {
        return std::nullopt;
    }
    if (!is_plausible_email(email)) {
        throw rpc::Error("BAD_REQUEST", "邮箱格式不正确");
    }
    return email;
}

std::string chat_locale(std::string_view asked) { return asked == "zh" ? "zh" : "en"; }

std::string chat_locale_of(const rpc::InputReader& in) {
    // An absent locale reads as empty text and so gives English.
    return chat_locale(in.optional_string("locale", 16).value_or(""));
}

std::optional<std::string> page_context_of(const rpc::InputReader& in) {
    const wire::Value* context = in.member("pageContext");
    if (context == nullptr) {
        return std::nullopt;
    }
    if (!context->is(wire::Kind::Object)) {
        throw rpc::Error("BAD_REQUEST", "字段 pageContext 必须是对象");
    }
    const std::optional<std::string> path =
        rpc::InputReader(*context).optional_string("path", kMaxPagePathChars);
    // Only the path is kept. Other members of pageContext are dropped, and an object without a
    // path is stored as "{}".
    nlohmann::json kept = nlohmann::json::object();
    if (path) {
        kept["path"] = *path;
    }
    return kept.dump();
}

// Trims first, so the limit applies to the visible text. The limit counts code points, not bytes.
std::optional<std::string> trimmed_message(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    if (rpc::count_code_points(text) > kMaxMessageChars) {
        return std::nullopt;
    }
    return std::string(text);
}

std::string message_content_of(const rpc::InputReader& in) {
    const std::optional<std::string> raw = in.optional_string("content", kMaxRawMessageChars);
    // A missing content field becomes an empty message, not an error.
    std::optional<std::string> content = trimmed_message(raw.value_or(""));
    if (!content) {
        throw rpc::Error("BAD_REQUEST",
                         "消息过长，最多 " + std::to_string(kMaxMessageChars) + " 个字符");
    }
    return std::move(*content);
}

bool is_own_picture(store::Database& db, std::string_view session_id, std::string_view url) {
    // The URL must be exactly kSupportFilesPath followed by a valid upload name. A full URL or any
    // other path is refused before the database is read.
    if (!url.starts_with(kSupportFilesPath)) {
        return false;
    }
    const std::string_view name = url.substr(kSupportFilesPath.size());
    if (!is_upload_name(name)) {
        return false;
    }
    // The stored owner must equal this session's owner key, so a picture uploaded in another chat
    // session is refused.
    return upload_owner(db, name) == support_upload_owner(session_id);
}

}  // namespace lumora::shop
