// Which provider and reasoning mode each group of AI features uses:
//
//   settings.getModuleConfig → {groups: [{id, labelZh, labelEn, sources}],
//       providers: [{name, thinkable}], config: {<group>: {provider, thinking}}}
//   settings.setModuleConfig {config: {<group>: {provider, thinking:
//       "follow" | "on" | "off"}}} → {ok: true}
//
// An empty provider means the head of the chain. Only providers in the
// Anthropic format count as thinkable; this service sends no reasoning
// switch itself, so the mode is kept for the console only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// The provider the feature's group is assigned to ("" for the chain's
// default), e.g. source "support" for the chat assistant.
std::string assigned_provider(store::Database& db, std::string_view source);

wire::Value module_config(store::Database& db);
wire::Value set_module_config(store::Database& db, const rpc::InputReader& in, std::int64_t now);

}  // namespace lumora::shop
