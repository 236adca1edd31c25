// The desk pet's built-in data: the celebration effect library, the weather
// definitions, the holidays with their greetings, and the festival sprites.
// The console reads all of it from settings.getFxConfig (as `library`), so
// the page never keeps a second copy.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::shop {

// The built-in effects in their fixed order; each is a complete effect
// definition ({id, name, multiShot, layers}).
const nlohmann::json& builtin_effects();

// One weather definition per condition, in the order of weather_conditions().
const nlohmann::json& builtin_weather();
const std::vector<std::string>& weather_conditions();

// [{key, zh, en, date, fx, greetings: {zh: [...], en: [...]}}] in calendar
// order; date is "MM-DD" or "lunar:<key>".
const nlohmann::json& builtin_holidays();

// [{key, zh, en}]: the pictures a layer may use instead of its shape.
const nlohmann::json& festival_sprites();

bool is_builtin_effect(std::string_view id);
bool is_holiday(std::string_view key);
bool is_sprite(std::string_view key);

}  // namespace lumora::shop
