// Checks the effect and weather definitions staff send before they are
// stored, and answers them in a clean form (known fields only, empty names
// dropped). Every refusal throws rpc::Error BAD_REQUEST naming the field.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::size_t kMaxEffectIdChars = 40;
inline constexpr std::size_t kMaxLayers = 6;
inline constexpr std::int64_t kMaxParticles = 400;
inline constexpr std::size_t kMaxPaletteColours = 16;

// 1 to 40 of letters, digits, "_" and "-".
bool is_effect_id(std::string_view id);

nlohmann::json checked_effect(const wire::Value& def);

// `condition` is the one the definition is stored under; a definition that
// names another condition is refused.
nlohmann::json checked_weather(const wire::Value& def, std::string_view condition);

[[noreturn]] void refuse_pet_input(const std::string& message);

}  // namespace lumora::shop
