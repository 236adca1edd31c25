// The chat's assistant through the configured AI providers.
//
// Hand-offs, identity checks and a customer's own orders stay with the
// scripted rules (shop/support_assistant.hpp): they act, or show what only a
// verified customer may see. Any other question goes to the providers with
// the feature's prompt and the rules' answer as the shop's information;
// when none answers, the rules' answer is sent with a line saying it is
// scripted.
#pragma once

#include <string_view>

#include "shop/support_assistant.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::shop {

class AiCaller;

inline constexpr std::string_view kScriptedNoteZh = "（这是自动脚本回复：暂时无法连接 AI 客服。）";
inline constexpr std::string_view kScriptedNoteEn =
    "(This is a scripted reply: the AI assistant could not be reached.)";

// Never called while the store is held.
AssistantReply assisted_reply(store::Store& store, AiCaller& ai, std::string_view question,
                              std::string_view locale, const AssistantReply& scripted);

}  // namespace lumora::shop
