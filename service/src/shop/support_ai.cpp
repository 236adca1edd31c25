/*
 * Answers a chat question through the AI providers and falls back to the scripted reply. Replies
 * that hand off, ask for verification or list the customer's own orders are returned unchanged.
 * Other questions send the support prompt, with the scripted text appended as shop information, to
 * the AI caller.
 */
#include "shop/support_ai.hpp"

#include <optional>
#include <string>

#include "shop/ai_caller.hpp"
#include "shop/ai_prompts.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::shop {

AssistantReply assisted_reply(store::Store& store, AiCaller& ai, std::string_view question,
                              std::string_view locale, const AssistantReply& scripted) {
    if (scripted.handoff || scripted.need_verify || scripted.own_orders) {
        return scripted;
    }
    const bool chinese = locale == "zh";
    // The prompt is read inside store.with, and that call returns before the provider is asked, so
    // the store is not held during the network call.
    std::string system = store.with(
        [&](store::Database& db) { return prompt_text(db, "support", chinese ? "zh" : "en"); });
    system += chinese ? "\n\n商店资料：\n" : "\n\nShop information:\n";
    system += scripted.text;
    AiRequest request;
    request.source = "support";
    request.task = std::string(question);
    request.messages = {{"system", std::move(system)}, {"user", std::string(question)}};
    const std::optional<AiAnswer> answer = ai.ask(request);
    // An answer that is only whitespace counts as no answer and leads to the scripted fallback.
    if (answer && !util::trimmed(answer->text).empty()) {
        // The AI reply sets no flags, since every flagged case has already returned above.
        return {std::string(util::trimmed(answer->text)), false, false, false};
    }
    AssistantReply fallback = scripted;
    fallback.text += "\n\n";
    fallback.text += chinese ? kScriptedNoteZh : kScriptedNoteEn;
    return fallback;
}

}  // namespace lumora::shop
