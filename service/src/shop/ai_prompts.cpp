/*
 * Keeps a fixed table of built-in system prompts, one Chinese and one English text per
 * model-calling feature, and lets staff override each text in the ai_prompts table. prompt_text
 * and prompt_list read through edited, so the built-in text shows whenever no row exists for that
 * feature and locale. set_prompt upserts one row and reset_prompt deletes it; both go through
 * target, which accepts only a feature from the table and a locale of exactly zh or en.
 */
#include "shop/ai_prompts.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "rpc/error.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxPromptChars = 20000;

// One built-in feature: its key, the group it is listed under, its two labels and its default
// prompt in each language; every member views a string literal, so none can dangle.
struct BuiltIn {
    std::string_view feature, group, label_zh, label_en, zh, en;
};

// The features of this service that call a model, each with its text.
constexpr std::array<BuiltIn, 5> kBuiltIn{{
    {"support", "support", "在线客服", "Customer service",
     "你是这家数字商品商店的在线客服。用简洁、友好的中文回答顾客的问题。只依据下面给出的商店资料回"
     "答；"
     "资料里没有的内容不要编造，请顾客转人工客服。不要索要或透露密码、卡密等账号信息。",
     "You are the customer-service assistant of this digital goods shop. Answer the customer's "
     "question briefly and kindly in English. Answer only from the shop information given "
     "below; when it does not cover the question, do not make anything up and suggest asking a "
     "human agent. Never ask for or reveal passwords or account credentials."},
    {"prompt_translate", "translate", "提示词翻译", "Prompt translation",
     "把用户给出的 AI "
     "系统提示词翻译成中文。保持原有的结构、列表、占位符和语气，只输出译文，不要解释。",
     "Translate the AI system prompt the user gives into English. Keep its structure, lists, "
     "placeholders and tone. Output only the translation, with no explanation."},
    {"title_translate", "translate", "标题翻译", "Title translation",
     "把商品标题翻译成中文。保留品牌名、数字和规格，只输出译文。",
     "Translate the product title into English. Keep brand names, numbers and sizes. "
     "Output only the translation."},
    {"keywords", "catalogue", "关键词生成", "Keywords",
     "为给出的商品生成 5 到 10 个中文搜索关键词，用逗号分隔，只输出关键词。",
     "Write 5 to 10 English search keywords for the given product, separated by commas. Output "
     "only the keywords."},
    {"pipo_pet", "pet", "桌宠 Pipo", "Desk pet Pipo",
     "你是商店后台的桌宠 Pipo，一只爱打趣的小动物。用一句不超过 30 "
     "个字的中文和店员聊天，轻松、友善。",
     "You are Pipo, the desk pet of the shop's console, a playful little creature. Chat with the "
     "staff member in one friendly English sentence of at most 20 words."},
}};

// Linear search by exact key over the table; returns a pointer into the static array or nullptr,
// which prompt_text turns into an empty string and target into NotFound.
const BuiltIn* built_in(std::string_view feature) {
    const auto it = std::find_if(kBuiltIn.begin(), kBuiltIn.end(),
                                 [&](const BuiltIn& b) { return b.feature == feature; });
    return it == kBuiltIn.end() ? nullptr : &*it;
}

// Folds any locale into the two stored ones: only exactly "zh" gives Chinese, so "zh-CN", an empty
// text or "fr" all read English.
std::string_view locale_of(std::string_view locale) { return locale == "zh" ? "zh" : "en"; }

// Returns the staff-edited text or nullopt; (feature, locale) is the table's primary key, so at
// most one row matches and one step suffices.
std::optional<std::string> edited(store::Database& db, std::string_view feature,
                                  std::string_view locale) {
    store::Statement q =
        db.prepare("SELECT content FROM ai_prompts WHERE feature = ?1 AND locale = ?2");
    if (!q.bind_text(1, feature).bind_text(2, locale).step()) {
        return std::nullopt;
    }
    return q.column_text(0);
}

// The feature and locale of a set or reset, checked.
std::pair<const BuiltIn*, std::string> target(const rpc::InputReader& in) {
    in.require_object();
    const BuiltIn* feature = built_in(in.require_string("feature", 64));
    if (feature == nullptr) {
        throw rpc::Error(rpc::Code::NotFound, "没有这个功能的提示词");
    }
    // Checked strictly here, unlike locale_of, so every stored row has zh or en and satisfies the
    // table's CHECK constraint.
    std::string locale = in.require_string("locale", 8);
    if (locale != "zh" && locale != "en") {
        throw rpc::Error(rpc::Code::BadRequest, "locale 必须是 zh 或 en");
    }
    return {feature, std::move(locale)};
}

}  // namespace

std::string prompt_text(store::Database& db, std::string_view feature, std::string_view locale) {
    const BuiltIn* b = built_in(feature);
    if (b == nullptr) {
        return {};
    }
    const std::string_view lang = locale_of(locale);
    // A stored row wins; the built-in literal is copied only when none exists, e.g. "keywords"
    // with locale "fr" and no en row returns the built-in English keywords prompt.
    return edited(db, feature, lang).value_or(std::string(lang == "zh" ? b->zh : b->en));
}

// One element per built-in feature in table order; isDefault and isDefaultEn are true exactly when
// that locale has no stored row.
wire::Value prompt_list(store::Database& db) {
    wire::Value list = wire::Value::array();
    for (const BuiltIn& b : kBuiltIn) {
        const std::optional<std::string> zh = edited(db, b.feature, "zh");
        const std::optional<std::string> en = edited(db, b.feature, "en");
        list.items().push_back(wire::Value::object({
            {"feature", b.feature},
            {"group", b.group},
            {"labelZh", b.label_zh},
            {"labelEn", b.label_en},
            {"content", zh.value_or(std::string(b.zh))},
            {"contentEn", en.value_or(std::string(b.en))},
            {"isDefault", !zh.has_value()},
            {"isDefaultEn", !en.has_value()},
        }));
    }
    return list;
}

wire::Value set_prompt(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    const auto [feature, locale] = target(in);
    const std::string content = in.require_string("content", kMaxPromptChars);
    // Whitespace-only content is refused, but accepted content is stored as typed, untrimmed.
    if (util::trimmed(content).empty()) {
        throw rpc::Error(rpc::Code::BadRequest, "提示词不能为空");
    }
    db.prepare(
          "INSERT INTO ai_prompts (feature, locale, content) VALUES (?1, ?2, ?3)"
          " ON CONFLICT(feature, locale) DO UPDATE SET content = excluded.content")
        .bind_text(1, feature->feature)
        .bind_text(2, locale)
        .bind_text(3, content)
        .run();
    return wire::Value::object({{"ok", true}});
}

wire::Value reset_prompt(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    const auto [feature, locale] = target(in);
    // Deleting the row makes reads fall back to the built-in text; resetting a locale that was
    // never edited deletes nothing and still returns ok.
    db.prepare("DELETE FROM ai_prompts WHERE feature = ?1 AND locale = ?2")
        .bind_text(1, feature->feature)
        .bind_text(2, locale)
        .run();
    return wire::Value::object({{"ok", true}});
}

}  // namespace lumora::shop
