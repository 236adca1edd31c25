// The system prompts of the AI features, in Chinese and English. Each
// feature has a built-in text per language; staff may replace either, and a
// reset goes back to the built-in one.
//
//   prompts.listPrompts → [{feature, group, labelZh, labelEn, content,
//       contentEn, isDefault, isDefaultEn}]
//   prompts.setPrompt {feature, content, locale: "zh" | "en"} → {ok: true}
//   prompts.resetPrompt {feature, locale} → {ok: true}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// The text in force for a built-in feature ("support", "prompt_translate",
// ...); locale "zh" or anything else for English. Empty for an unknown
// feature.
std::string prompt_text(store::Database& db, std::string_view feature, std::string_view locale);

wire::Value prompt_list(store::Database& db);
wire::Value set_prompt(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value reset_prompt(store::Database& db, const rpc::InputReader& in, std::int64_t now);

}  // namespace lumora::shop
