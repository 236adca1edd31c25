/*
 * Validates and stores the AI providers staff configure and reads them back in fail-over order.
 * read_fields and typed_key turn form input into an AiProvider and an optional key, and
 * bind_fields writes both into parameters ?2 to ?11 of whichever insert or update was prepared, so
 * both SQL texts must keep that numbering. load_providers returns full rows with keys, while
 * provider_list exposes only each key's length. Updates and reorders check ids inside a
 * transaction so a missing provider becomes NotFound.
 */
#include "shop/ai_providers.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "rpc/error.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

// The only accepted values for maxFailures and cooldownSeconds; anything else, even inside the 0
// to 1000000 range read first, is refused.
constexpr std::array<std::int64_t, 6> kFailureChoices{1, 2, 3, 5, 10, 20};
constexpr std::array<std::int64_t, 6> kCooldownChoices{10, 30, 60, 120, 300, 600};
constexpr std::size_t kMaxModels = 50;

[[noreturn]] void refuse(const std::string& message) {
    throw rpc::Error(rpc::Code::BadRequest, message);
}

// Parses the stored column without exceptions: invalid JSON or a non-array gives an empty list,
// and non-string elements are skipped, so ["a",1,"b"] gives a and b.
std::vector<std::string> models_of(const std::string& json_text) {
    const nlohmann::json parsed = nlohmann::json::parse(json_text, nullptr, false);
    std::vector<std::string> models;
    if (parsed.is_array()) {
        for (const auto& m : parsed) {
            if (m.is_string()) {
                models.push_back(m.get<std::string>());
            }
        }
    }
    return models;
}

// An absent field takes fallback, which is then checked like a sent value, so each fallback used
// below must appear in its list.
std::int64_t choice(const rpc::InputReader& in, std::string_view field,
                    std::span<const std::int64_t> choices, std::int64_t fallback) {
    const std::int64_t value = in.optional_int(field, 0, 1000000).value_or(fallback);
    if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
        refuse(std::string(field) + " 不是可选的值");
    }
    return value;
}

std::string one_of(const rpc::InputReader& in, std::string_view field,
                   std::initializer_list<std::string_view> choices) {
    // Required, at most 16 long, and passes only on an exact match: no trimming or case folding.
    std::string value = in.require_string(field, 16);
    if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
        refuse(std::string(field) + " 不是可选的值");
    }
    return value;
}

// Every field but the key, as the form sends it.
AiProvider read_fields(const rpc::InputReader& in) {
    AiProvider p;
    // Trimmed before the checks, so a name of only spaces becomes empty and is refused.
    p.name = std::string(util::trimmed(in.require_string("name", 64)));
    p.base_url = std::string(util::trimmed(in.require_string("baseURL", 500)));
    if (p.name.empty()) {
        refuse("名称不能为空");
    }
    if (!is_http_address(p.base_url)) {
        refuse("API 地址必须以 http:// 或 https:// 开头，且不能带用户名或密码");
    }
    // Optional: absent leaves the list empty; when present, every entry must be a non-empty string
    // no longer than 100, and duplicates are kept.
    if (const wire::Value* models = in.member("models")) {
        if (!models->is(wire::Kind::Array) || models->items().size() > kMaxModels) {
            refuse("models 必须是最多 50 个模型名的列表");
        }
        for (const wire::Value& m : models->items()) {
            if (!m.is(wire::Kind::String) || m.as_text().empty() || m.as_text().size() > 100) {
                refuse("模型名必须是 1 到 100 个字符的文本");
            }
            p.models.push_back(m.as_text());
        }
    }
    p.format = one_of(in, "format", {"openai", "anthropic"});
    p.currency = one_of(in, "currency", {"$", "¥"});
    p.priority = in.optional_int("priority", -1000000, 1000000).value_or(0);
    p.enabled = in.optional_bool("enabled").value_or(true);
    p.max_failures = choice(in, "maxFailures", kFailureChoices, 3);
    p.cooldown_seconds = choice(in, "cooldownSeconds", kCooldownChoices, 60);
    return p;
}

// A whitespace-only key counts as none and a typed key is stored trimmed; nullopt lets
// add_provider demand a key and lets update_provider bind NULL so COALESCE keeps the stored one.
std::optional<std::string> typed_key(const rpc::InputReader& in) {
    const std::optional<std::string> key = in.optional_string("apiKey", 512);
    std::string trimmed(util::trimmed(key.value_or("")));
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

// ?2 to ?10: the form's fields; ?11: the key (null when none was typed).
void bind_fields(store::Statement& s, const AiProvider& p, const std::optional<std::string>& key) {
    s.bind_text(2, p.name)
        .bind_text(3, p.base_url)
        .bind_text(4, nlohmann::json(p.models).dump())
        .bind_text(5, p.format)
        .bind_text(6, p.currency)
        .bind_int(7, p.priority)
        .bind_int(8, p.enabled ? 1 : 0)
        .bind_int(9, p.max_failures)
        .bind_int(10, p.cooldown_seconds);
    // A NULL ?11 is what update_provider's COALESCE relies on; add_provider refuses before
    // reaching here without a key, as the column is NOT NULL.
    key ? s.bind_text(11, *key) : s.bind_null(11);
}

// Throws NotFound for an unknown id; an UPDATE on a missing id would otherwise change nothing and
// still report ok.
void require_provider(store::Database& db, std::int64_t id) {
    store::Statement q = db.prepare("SELECT 1 FROM ai_providers WHERE id = ?1");
    if (!q.bind_int(1, id).step()) {
        throw rpc::Error(rpc::Code::NotFound, "供应商不存在");
    }
}

}  // namespace

bool is_http_address(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return !authority.empty() && authority.find('@') == std::string_view::npos &&
           std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\\'; });
}

// Ascending priority then id, so a lower number comes first and ties keep creation order.
std::vector<AiProvider> load_providers(store::Database& db) {
    store::Statement q = db.prepare(
        "SELECT id, name, base_url, models, format, currency, priority, enabled, max_failures,"
        " cooldown_seconds, api_key FROM ai_providers ORDER BY priority, id");
    std::vector<AiProvider> list;
    while (q.step()) {
        // Initializer order must follow both the AiProvider member order and the SELECT's column
        // order.
        list.push_back({q.column_int(0), q.column_text(1), q.column_text(2),
                        models_of(q.column_text(3)), q.column_text(4), q.column_text(5),
                        q.column_int(6), q.column_int(7) != 0, q.column_int(8), q.column_int(9),
                        q.column_text(10)});
    }
    return list;
}

wire::Value provider_list(store::Database& db) {
    wire::Value list = wire::Value::array();
    for (const AiProvider& p : load_providers(db)) {
        wire::Value models = wire::Value::array();
        for (const std::string& m : p.models) {
            models.items().emplace_back(m);
        }
        // Only the key's length in code points is sent, enough for the form to show that a key is
        // set.
        list.items().push_back(wire::Value::object({
            {"id", p.id},
            {"name", p.name},
            {"baseURL", p.base_url},
            {"models", models},
            {"format", p.format},
            {"currency", p.currency},
            {"priority", p.priority},
            {"enabled", p.enabled},
            {"maxFailures", p.max_failures},
            {"cooldownSeconds", p.cooldown_seconds},
            {"apiKeyLength", static_cast<std::int64_t>(rpc::count_code_points(p.api_key))},
        }));
    }
    return list;
}

wire::Value add_provider(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const AiProvider p = read_fields(in);
    const std::optional<std::string> key = typed_key(in);
    if (!key) {
        refuse("API Key required");
    }
    store::Statement insert = db.prepare(
        "INSERT INTO ai_providers (name, base_url, models, format, currency, priority, enabled,"
        " max_failures, cooldown_seconds, api_key)"
        " VALUES (?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    bind_fields(insert, p, key);
    insert.run();
    return wire::Value::object({{"id", db.last_insert_rowid()}});
}

wire::Value update_provider(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const std::int64_t id = in.require_int("id", 1, INT64_MAX);
    store::Transaction tx(db);
    require_provider(db, id);
    // No name means the list's enable switch; any request with name is a full form save and must
    // carry every required field again.
    if (in.member("name") == nullptr) {
        // The list's switch: the enabled flag alone.
        db.prepare("UPDATE ai_providers SET enabled = ?2 WHERE id = ?1")
            .bind_int(1, id)
            .bind_int(2, in.require_bool("enabled") ? 1 : 0)
            .run();
    } else {
        store::Statement update = db.prepare(
            "UPDATE ai_providers SET name = ?2, base_url = ?3, models = ?4, format = ?5,"
            " currency = ?6, priority = ?7, enabled = ?8, max_failures = ?9,"
            " cooldown_seconds = ?10, api_key = COALESCE(?11, api_key) WHERE id = ?1");
        update.bind_int(1, id);
        // A blank key field keeps the stored key.
        bind_fields(update, read_fields(in), typed_key(in));
        update.run();
    }
    tx.commit();
    return wire::Value::object({{"ok", true}});
}

wire::Value reorder_providers(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const wire::Value* items = in.member("items");
    // At most 1000 entries; an empty array changes nothing and still returns ok.
    if (items == nullptr || !items->is(wire::Kind::Array) || items->items().size() > 1000) {
        refuse("items 必须是 {id, priority} 的列表");
    }
    // One transaction for the whole list: an unknown id or bad priority in any entry throws before
    // tx.commit is reached.
    store::Transaction tx(db);
    for (const wire::Value& item : items->items()) {
        const rpc::InputReader row(item);
        row.require_object();
        const std::int64_t id = row.require_int("id", 1, INT64_MAX);
        require_provider(db, id);
        db.prepare("UPDATE ai_providers SET priority = ?2 WHERE id = ?1")
            .bind_int(1, id)
            .bind_int(2, row.require_int("priority", -1000000, 1000000))
            .run();
    }
    tx.commit();
    return wire::Value::object({{"ok", true}});
}

wire::Value delete_provider(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const std::int64_t id = in.require_int("id", 1, INT64_MAX);
    // changes() after the delete tells whether a row matched, so no separate existence check is
    // needed.
    db.prepare("DELETE FROM ai_providers WHERE id = ?1").bind_int(1, id).run();
    if (db.changes() == 0) {
        throw rpc::Error(rpc::Code::NotFound, "供应商不存在");
    }
    return wire::Value::object({{"ok", true}});
}

}  // namespace lumora::shop
