/*
 * Stores and serves which AI provider and reasoning mode each fixed group of features uses.
 * kGroups is the only list of groups and their feature sources. The record lives in one settings
 * entry as JSON keyed by group id. assigned_provider reads it for the caller's chain,
 * module_config returns groups, providers and the stored record for the console, and
 * set_module_config replaces the record as a whole.
 */
#include "shop/ai_module_config.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "rpc/error.hpp"
#include "shop/ai_providers.hpp"
#include "store/settings.hpp"

namespace lumora::shop {
namespace {

constexpr std::string_view kModuleConfigKey = "ai.module_config";

struct Group {
    std::string_view id, label_zh, label_en;
    std::array<std::string_view, 5> sources;  // blanks fill the rest
};

// The features that share a provider: one choice per kind of latency and
// cost, not per call site.
constexpr std::array<Group, 5> kGroups{{
    {"agent", "智能体", "Agent", {"agent", "skill_draft"}},
    {"support",
     "在线客服",
     "Customer service",
     {"support", "support_classify", "cs_guide_gen", "kb_embedding"}},
    {"translate",
     "翻译",
     "Translation",
     {"title_translate", "accs_sync", "prompt_translate", "content_translate"}},
    {"catalogue",
     "商品与款式",
     "Catalogue",
     {"keywords", "subcategory_kami", "label_condense", "product_create"}},
    {"pet", "桌宠", "Desk pet", {"pipo_pet", "pipo_holiday", "pipo_think"}},
}};

[[noreturn]] void refuse(const std::string& message) {
    throw rpc::Error(rpc::Code::BadRequest, message);
}

// The stored text member, or the fallback: the record can also be edited by
// hand in the raw settings.
std::string text_member(const nlohmann::json& entry, const char* name, const char* fallback) {
    const auto it = entry.find(name);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : fallback;
}

nlohmann::json stored_module_config(store::Database& db) {
    const std::optional<std::string> text = store::get_setting(db, kModuleConfigKey);
    // A missing setting, or text that is not a JSON object, reads as an empty record, so the
    // readers below never fail on a bad hand edit.
    nlohmann::json config = nlohmann::json::parse(text.value_or("{}"), nullptr, false);
    return config.is_object() ? config : nlohmann::json::object();
}

const Group* group_of_source(std::string_view source) {
    for (const Group& g : kGroups) {
        if (std::find(g.sources.begin(), g.sources.end(), source) != g.sources.end()) {
            return &g;
        }
    }
    return nullptr;
}

}  // namespace

std::string assigned_provider(store::Database& db, std::string_view source) {
    const Group* group = group_of_source(source);
    // A source outside every group has no assignment and keeps the chain's plain order.
    if (group == nullptr) {
        return {};
    }
    const nlohmann::json config = stored_module_config(db);
    const auto entry = config.find(std::string(group->id));
    if (entry == config.end() || !entry->is_object()) {
        return {};
    }
    // A missing or non-string provider also reads as empty, which means no assignment.
    return text_member(*entry, "provider", "");
}

wire::Value module_config(store::Database& db) {
    wire::Value groups = wire::Value::array();
    for (const Group& g : kGroups) {
        wire::Value sources = wire::Value::array();
        for (const std::string_view s : g.sources) {
            // The blank slots of the fixed-size source arrays are left out of the reply.
            if (!s.empty()) {
                sources.items().emplace_back(s);
            }
        }
        groups.items().push_back(wire::Value::object({{"id", g.id},
                                                      {"labelZh", g.label_zh},
                                                      {"labelEn", g.label_en},
                                                      {"sources", sources}}));
    }
    wire::Value providers = wire::Value::array();
    for (const AiProvider& p : load_providers(db)) {
        // Only the Anthropic API has a reasoning switch of its own; the
        // OpenAI-style vendors switch by model.
        providers.items().push_back(
            wire::Value::object({{"name", p.name}, {"thinkable", p.format == "anthropic"}}));
    }
    wire::Value config = wire::Value::object();
    const nlohmann::json stored = stored_module_config(db);
    // Every stored key is returned, including groups outside kGroups that a hand edit left behind;
    // a stored entry that is not an object is skipped.
    for (const auto& [group, entry] : stored.items()) {
        if (!entry.is_object()) {
            continue;
        }
        wire::Value row = wire::Value::object({{"provider", text_member(entry, "provider", "")}});
        // thinking appears only when the stored entry has it; if it is present but not text, it
        // reads as follow.
        if (entry.contains("thinking")) {
            row.set_member("thinking", text_member(entry, "thinking", "follow"));
        }
        config.set_member(group, row);
    }
    return wire::Value::object({{"groups", groups}, {"providers", providers}, {"config", config}});
}

wire::Value set_module_config(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const wire::Value* config = in.member("config");
    if (config == nullptr || !config->is(wire::Kind::Object)) {
        refuse("config 必须是按功能组分的对象");
    }
    // A fresh object, not the stored one, so any group left out of the input loses its assignment.
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& member : config->members()) {
        const std::string& group = member.first;
        const wire::Value& entry = member.second;
        // An unknown group refuses the whole call before anything is written, because the put only
        // happens after the loop.
        if (std::none_of(kGroups.begin(), kGroups.end(),
                         [&](const Group& g) { return g.id == group; })) {
            refuse("未知的功能组：" + group);
        }
        const rpc::InputReader row(entry);
        row.require_object();
        // The name is not checked against the provider list; an empty or absent one makes
        // assigned_provider return no assignment.
        const std::string provider = row.optional_string("provider", 64).value_or("");
        const std::string thinking = row.optional_string("thinking", 16).value_or("follow");
        if (thinking != "follow" && thinking != "on" && thinking != "off") {
            refuse("thinking 必须是 follow、on 或 off");
        }
        stored[group] = {{"provider", provider}, {"thinking", thinking}};
    }
    store::put_setting(db, kModuleConfigKey, stored.dump());
    return wire::Value::object({{"ok", true}});
}

}  // namespace lumora::shop
