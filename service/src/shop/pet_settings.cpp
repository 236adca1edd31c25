// The pet's switches, chat provider, holiday texts and thought-stream feeds.
#include "shop/pet_settings.hpp"

#include <algorithm>
#include <cctype>

#include "rpc/error.hpp"
#include "shop/ai_providers.hpp"
#include "shop/pet_library.hpp"
#include "shop/pet_rules.hpp"
#include "store/settings.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

// Greeting limits. The 200-character limit counts code points and is applied to each line before
// trimming; the 12-line limit is applied after blank lines are dropped.
constexpr std::size_t kMaxGreetingLines = 12;
constexpr std::size_t kMaxGreetingChars = 200;
// The longest RSS text accepted by set_pet_think_rss, passed to optional_string as its limit.
constexpr std::size_t kMaxRssText = 4000;
// The highest feed count a stored maximum may set; a stored value outside 1..20 falls back to the
// default.
constexpr std::int64_t kMaxRssFeeds = 20;

// An absent setting is parsed as empty text. Whenever parse_flag gives no value, the fallback is
// returned.
bool flag_or(store::Database& db, std::string_view key, bool fallback) {
    return store::parse_flag(store::get_setting(db, key).value_or("")).value_or(fallback);
}

// The cast to unsigned char keeps bytes of 0x80 and above out of tolower as negative values. Only
// the letters that tolower folds are changed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips spaces, tabs, CR and LF at both ends, so " a b\r" becomes "a b". Text made only of those
// characters becomes empty.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Providers the pet may talk through: switched on and with a model to ask.
std::vector<std::string> offered_providers(store::Database& db) {
    std::vector<std::string> names;
    for (const AiProvider& p : load_providers(db)) {
        if (p.enabled && !p.models.empty()) {
            names.push_back(p.name);
        }
    }
    return names;
}

// The whole text must be an integer within [min, max], or nullopt is returned. stoll skips leading
// whitespace, so " 12" reads as 12. "12x" fails because used stops short of the end. Non-numeric
// or overflowing text makes stoll throw, which is caught and also gives nullopt.
std::optional<std::int64_t> stored_int(store::Database& db, std::string_view key, std::int64_t min,
                                       std::int64_t max) {
    const std::optional<std::string> text = store::get_setting(db, key);
    if (!text) {
        return std::nullopt;
    }
    try {
        std::size_t used = 0;
        const long long n = std::stoll(*text, &used);
        if (used == text->size() && n >= min && n <= max) {
            return n;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A stored maximum that is missing, malformed or outside 1..kMaxRssFeeds falls back to
// kThinkRssDefaultMax.
std::int64_t rss_max(store::Database& db) {
    return stored_int(db, kThinkRssMaxKey, 1, kMaxRssFeeds).value_or(kThinkRssDefaultMax);
}

// The feeds of the text, one per line: http(s) addresses only, each once,
// at most `max`; anything else is dropped.
std::vector<std::string> rss_urls(std::string_view text, std::int64_t max) {
    std::vector<std::string> urls;
    std::size_t start = 0;
    while (start <= text.size() && std::ssize(urls) < max) {
        // On the last line find gives npos, and min clamps it to the text length.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(text.substr(start, end - start));
        if (is_http_address(line) && std::find(urls.begin(), urls.end(), line) == urls.end()) {
            urls.push_back(line);
        }
        // After the last line, start becomes size + 1, which ends the loop.
        start = end + 1;
    }
    return urls;
}

// Answers with the text as given, the maximum in force and the parsed addresses, so the console
// can show both the raw and the cleaned form.
wire::Value rss_reply(std::string value, std::int64_t max, const std::vector<std::string>& urls) {
    wire::Value list = wire::Value::array();
    for (const std::string& u : urls) {
        list.items().emplace_back(u);
    }
    return wire::Value::object({{"value", std::move(value)}, {"max", max}, {"urls", list}});
}

// A language that is absent gives an empty list. Each line must be text; it is trimmed, and blank
// lines are dropped before the count limit is applied. So 15 lines of which 4 are blank pass as
// 11.
json greeting_lines(const rpc::InputReader& in, const char* lang) {
    const wire::Value* lines = in.member(lang);
    json out = json::array();
    if (lines == nullptr) {
        return out;
    }
    if (!lines->is(wire::Kind::Array)) {
        refuse_pet_input(std::string(lang) + " 必须是文案行的列表");
    }
    for (const wire::Value& line : lines->items()) {
        if (!line.is(wire::Kind::String) ||
            rpc::count_code_points(line.as_text()) > kMaxGreetingChars) {
            refuse_pet_input(std::string(lang) + " 的每行必须是最多 200 个字符的文本");
        }
        std::string text = trimmed(line.as_text());
        if (!text.empty()) {
            out.push_back(std::move(text));
        }
    }
    if (out.size() > kMaxGreetingLines) {
        refuse_pet_input(std::string(lang) + " 最多 12 行");
    }
    return out;
}

}  // namespace

// Any text that does not parse, or does not parse to an object, yields {} instead of an error,
// because allow_exceptions is false. A missing setting is read as "{}".
nlohmann::json stored_pet_object(store::Database& db, std::string_view key) {
    const std::optional<std::string> text = store::get_setting(db, key);
    json value = json::parse(text.value_or("{}"), nullptr, false);
    return value.is_object() ? value : json::object();
}

void remove_pet_setting(store::Database& db, std::string_view key) {
    db.prepare("DELETE FROM settings WHERE key = ?1").bind_text(1, key).run();
}

// Off until it has been switched on, since the fallback is false.
wire::Value pet_enabled(store::Database& db, const rpc::InputReader&, std::int64_t) {
    return wire::Value::object({{"enabled", flag_or(db, kPetEnabledKey, false)}});
}

// Stored as the literal "true" or "false", which flag_or reads back through parse_flag.
wire::Value toggle_pet(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const bool enabled = in.require_bool("enabled");
    store::put_setting(db, kPetEnabledKey, enabled ? "true" : "false");
    return wire::Value::object({{"enabled", enabled}});
}

// value is the stored choice, lowercased and trimmed, and is empty when nothing is stored. default
// is the first provider in load order that is enabled and has a model, or "minimax" when there is
// none. providers lists every provider, including disabled ones.
wire::Value pet_chat_provider(store::Database& db, const rpc::InputReader&, std::int64_t) {
    wire::Value providers = wire::Value::array();
    std::string fallback;
    for (const AiProvider& p : load_providers(db)) {
        providers.items().push_back(wire::Value::object(
            {{"name", p.name}, {"enabled", p.enabled}, {"hasModel", !p.models.empty()}}));
        if (fallback.empty() && p.enabled && !p.models.empty()) {
            fallback = p.name;
        }
    }
    return wire::Value::object(
        {{"value", lower(trimmed(store::get_setting(db, kPetChatProviderKey).value_or("")))},
         {"default", fallback.empty() ? std::string("minimax") : fallback},
         {"providers", providers}});
}

// Empty or whitespace-only input removes the setting instead of storing empty text. Otherwise the
// input must match an enabled provider that has a model, by case-insensitive substring in either
// direction. For example, "deep" matches "DeepSeek", and "openai-gpt" matches "OpenAI". The text
// the user typed is stored, not the matched provider name.
wire::Value set_pet_chat_provider(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const std::string value = lower(trimmed(in.optional_string("value", 100).value_or("")));
    if (value.empty()) {
        remove_pet_setting(db, kPetChatProviderKey);
        return wire::Value::object({{"value", value}});
    }
    const std::vector<std::string> offered = offered_providers(db);
    const bool matches = std::any_of(offered.begin(), offered.end(), [&](const std::string& n) {
        const std::string name = lower(n);
        return name.find(value) != std::string::npos || value.find(name) != std::string::npos;
    });
    if (!matches) {
        refuse_pet_input("没有启用且配置了模型的供应商与 " + value + " 对应");
    }
    store::put_setting(db, kPetChatProviderKey, value);
    return wire::Value::object({{"value", value}});
}

// windKph is null unless the stored text is an integer in 5..200. Weather is on by default, since
// the fallback is true.
wire::Value pet_weather_config(store::Database& db, const rpc::InputReader&, std::int64_t) {
    const std::optional<std::int64_t> wind = stored_int(db, kPetWindKphKey, 5, 200);
    return wire::Value::object({{"enabled", flag_or(db, kPetWeatherEnabledKey, true)},
                                {"windKph", wind ? wire::Value(*wind) : wire::Value(nullptr)},
                                {"windDefault", kWindDefaultKph}});
}

// Each call writes one setting. When the request has a windKph member, only the wind is written
// and enabled is ignored. Otherwise enabled is required and is the value written.
wire::Value set_pet_weather_config(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    if (in.member("windKph") != nullptr) {
        const std::int64_t kph = in.require_int("windKph", 5, 200);
        store::put_setting(db, kPetWindKphKey, std::to_string(kph));
    } else {
        store::put_setting(db, kPetWeatherEnabledKey,
                           in.require_bool("enabled") ? "true" : "false");
    }
    return wire::Value::object({{"ok", true}});
}

// Walks the built-in holidays in calendar order, so stored entries under keys not in that table
// are never answered. Entries that are not objects are skipped. A language whose value is not an
// array answers [].
wire::Value holiday_copies(store::Database& db, const rpc::InputReader&, std::int64_t) {
    const json stored = stored_pet_object(db, kHolidayCopyKey);
    json out = json::array();
    for (const json& h : builtin_holidays()) {
        const std::string key = h.at("key").get<std::string>();
        const auto entry = stored.find(key);
        if (entry == stored.end() || !entry->is_object()) {
            continue;
        }
        const auto lines = [&](const char* lang) {
            const auto it = entry->find(lang);
            return it != entry->end() && it->is_array() ? *it : json::array();
        };
        out.push_back({{"key", key}, {"zh", lines("zh")}, {"en", lines("en")}});
    }
    return wire::from_json(out);
}

// All input is checked before the transaction opens, so a refusal writes nothing. Sending no
// non-blank lines in either language erases the holiday's entry. The read, change and rewrite of
// the whole copy object happen inside one transaction, so another holiday's entry written in
// between is not overwritten.
wire::Value set_holiday_copy(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const std::string key = in.require_string("key", 40);
    if (!is_holiday(key)) {
        refuse_pet_input("未知节日:" + key);
    }
    json zh = greeting_lines(in, "zh");
    json en = greeting_lines(in, "en");
    const bool cleared = zh.empty() && en.empty();
    store::Transaction tx(db);
    json stored = stored_pet_object(db, kHolidayCopyKey);
    if (cleared) {
        stored.erase(key);
    } else {
        stored[key] = {{"zh", std::move(zh)}, {"en", std::move(en)}};
    }
    store::put_setting(db, kHolidayCopyKey, stored.dump());
    tx.commit();
    return wire::Value::object({{"cleared", cleared}});
}

// The addresses are worked out again with the current maximum, so after the maximum is lowered,
// urls is shorter while value still holds every stored line.
wire::Value pet_think_rss(store::Database& db, const rpc::InputReader&, std::int64_t) {
    const std::string value = store::get_setting(db, kThinkRssKey).value_or("");
    const std::int64_t max = rss_max(db);
    return rss_reply(value, max, rss_urls(value, max));
}

// What gets stored is rebuilt from the accepted addresses, joined with "\n". Invalid lines,
// duplicates and addresses beyond the maximum are therefore never kept. A missing value stores
// empty text.
wire::Value set_pet_think_rss(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const std::string text = in.optional_string("value", kMaxRssText).value_or("");
    const std::int64_t max = rss_max(db);
    const std::vector<std::string> urls = rss_urls(text, max);
    std::string value;
    for (const std::string& u : urls) {
        value += (value.empty() ? "" : "\n") + u;
    }
    store::put_setting(db, kThinkRssKey, value);
    return rss_reply(value, max, urls);
}

}  // namespace lumora::shop
