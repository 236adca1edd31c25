// The desk pet's configuration, kept in the settings table under keys that
// begin with "pipo_" (so the raw settings editor groups them under "pet").
// All of it is staff-only; the procedures are registered by
// register_pet_procedures (shop/pet_procedures.hpp).
//
//   settings.getPetEnabled → {enabled} (false until switched on)
//   settings.togglePet {enabled} → {enabled}
//   settings.getChatProvider → {value, default, providers: [{name, enabled,
//       hasModel}]}; value is a lower-case provider keyword, "" for the default
//   settings.setChatProvider {value} → {value}
//   settings.getWeatherConfig → {enabled (true), windKph (null), windDefault}
//   settings.setWeatherConfig {enabled} or {windKph 5..200} → {ok}
//   settings.getFxConfig → {master, effects, disabled, triggers: {holiday,
//       everyday}, weather, library: {effects, weather, holidays, sprites}}
//   settings.setFxEnabled {enabled} or {id, enabled} → {ok}
//   settings.resetFx {scope: "all"} → {ok}
//   settings.setFxEffect {id, name?, multiShot, layers} → {ok}
//   settings.deleteFxEffect {id} → {reverted}
//   settings.setWeatherFx {condition, def?} → {cleared}
//   settings.setFxTriggers {holiday, everyday} → {cleared}
//   settings.getHolidayCopies → [{key, zh, en}] (customised holidays only)
//   settings.setHolidayCopy {key, zh, en} → {cleared}
//   settings.getPetThinkRss → {value, max, urls}
//   settings.setPetThinkRss {value} → {value, max, urls}
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::string_view kPetEnabledKey = "pipo_pet_enabled";
inline constexpr std::string_view kPetChatProviderKey = "pipo_chat_provider";
inline constexpr std::string_view kPetWeatherEnabledKey = "pipo_weather_enabled";
inline constexpr std::string_view kPetWindKphKey = "pipo_weather_wind_kph";
inline constexpr std::string_view kFxMasterKey = "pipo_fx_enabled";
inline constexpr std::string_view kFxConfigKey = "pipo_fx_config";
inline constexpr std::string_view kHolidayCopyKey = "pipo_holiday_copy";
inline constexpr std::string_view kThinkRssKey = "pipo_think_rss";
inline constexpr std::string_view kThinkRssMaxKey = "pipo_think_rss_max";

inline constexpr std::int64_t kWindDefaultKph = 35;
inline constexpr std::int64_t kThinkRssDefaultMax = 3;

// A stored JSON object, or an empty object when absent or not an object
// (the raw settings editor can write anything).
nlohmann::json stored_pet_object(store::Database& db, std::string_view key);
void remove_pet_setting(store::Database& db, std::string_view key);

wire::Value pet_enabled(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value toggle_pet(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value pet_chat_provider(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_pet_chat_provider(store::Database& db, const rpc::InputReader& in,
                                  std::int64_t now);
wire::Value pet_weather_config(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_pet_weather_config(store::Database& db, const rpc::InputReader& in,
                                   std::int64_t now);
wire::Value holiday_copies(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_holiday_copy(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value pet_think_rss(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_pet_think_rss(store::Database& db, const rpc::InputReader& in, std::int64_t now);

wire::Value fx_config(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_fx_enabled(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value reset_fx(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_fx_effect(store::Database& db, const wire::Value& input, std::int64_t now);
wire::Value delete_fx_effect(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value set_weather_fx(store::Database& db, const wire::Value& input, std::int64_t now);
wire::Value set_fx_triggers(store::Database& db, const rpc::InputReader& in, std::int64_t now);

}  // namespace lumora::shop
