// Celebration effects, weather overrides and triggers: one JSON record under
// kFxConfigKey, plus the master switch under its own key so that resetting
// the effects leaves the switch alone.
#include <algorithm>

#include "rpc/error.hpp"
#include "shop/pet_library.hpp"
#include "shop/pet_rules.hpp"
#include "shop/pet_settings.hpp"
#include "store/settings.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

// Enough for every holiday and a generous shelf of custom effects, small
// enough that the record stays a quick read for the pet on every page.
constexpr std::size_t kMaxStoredEffects = 100;

// The stored record with every part in its expected shape.
json stored_fx(store::Database& db) {
    // Repairs rather than rejects: each part that is missing or of the wrong JSON type is replaced
    // by an empty one, e.g. an "effects" object becomes [] and its contents are dropped. Callers
    // can then index every part unchecked; the repair is only saved when a caller passes the
    // record to store_fx.
    json fx = stored_pet_object(db, kFxConfigKey);
    const auto keep = [&](const char* name, json fallback) {
        if (!fx.contains(name) || fx[name].type() != fallback.type()) {
            fx[name] = std::move(fallback);
        }
    };
    keep("effects", json::array());
    keep("disabled", json::array());
    keep("weather", json::array());
    keep("triggers", json::object());
    json& triggers = fx["triggers"];
    if (!triggers.contains("holiday") || !triggers["holiday"].is_object()) {
        triggers["holiday"] = json::object();
    }
    if (!triggers.contains("everyday") || !triggers["everyday"].is_array()) {
        triggers["everyday"] = json::array();
    }
    return fx;
}

void store_fx(store::Database& db, const json& fx) {
    store::put_setting(db, kFxConfigKey, fx.dump());
}

// contains is tested first because operator[] on a const json must not be given a missing key;
// non-object entries are skipped, and list.end() means no match.
json::iterator find_id(json& list, std::string_view field, std::string_view id) {
    return std::find_if(list.begin(), list.end(), [&](const json& e) {
        return e.is_object() && e.contains(field) && e[std::string(field)] == id;
    });
}

// True for a built-in id even with nothing saved, or for any id present in effects, whether custom
// or an edited built-in.
bool is_effective(json& fx, std::string_view id) {
    return is_builtin_effect(id) || find_id(fx["effects"], "id", id) != fx["effects"].end();
}

std::string effect_id(const rpc::InputReader& in) {
    std::string id = in.require_string("id", kMaxEffectIdChars);
    if (!is_effect_id(id)) {
        refuse_pet_input("特效 id 只能是字母、数字、_ 或 -");
    }
    return id;
}

std::string condition_of(const rpc::InputReader& in) {
    // At most 20 characters, and it must be one of the seven conditions builtin_weather lists.
    std::string condition = in.require_string("condition", 20);
    const auto& known = weather_conditions();
    if (std::find(known.begin(), known.end(), condition) == known.end()) {
        refuse_pet_input("未知天气:" + condition);
    }
    return condition;
}

wire::Value ok() { return wire::Value::object({{"ok", true}}); }

}  // namespace

// Neither the input nor the number is read. A missing or unparsable master flag counts as on, and
// the built-in library is added to the reply but never stored.
wire::Value fx_config(store::Database& db, const rpc::InputReader&, std::int64_t) {
    json fx = stored_fx(db);
    const std::optional<std::string> master = store::get_setting(db, kFxMasterKey);
    fx["master"] = store::parse_flag(master.value_or("")).value_or(true);
    fx["library"] = {{"effects", builtin_effects()},
                     {"weather", builtin_weather()},
                     {"holidays", builtin_holidays()},
                     {"sprites", festival_sprites()}};
    return wire::from_json(fx);
}

wire::Value set_fx_enabled(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const bool enabled = in.require_bool("enabled");
    // Without an id only the master switch changes; it is written outside any transaction and the
    // effects record is not read.
    if (in.member("id") == nullptr) {
        store::put_setting(db, kFxMasterKey, enabled ? "true" : "false");
        return ok();
    }
    const std::string id = effect_id(in);
    store::Transaction tx(db);
    json fx = stored_fx(db);
    // Unknown ids are refused, so the disabled list only gains ids that exist at the time of the
    // call.
    if (!is_effective(fx, id)) {
        throw rpc::Error(rpc::Code::NotFound, "没有这个特效:" + id);
    }
    json& disabled = fx["disabled"];
    // Removing first and re-adding only when disabling keeps at most one entry per id: disabling
    // twice leaves one, enabling drops it.
    disabled.erase(std::remove(disabled.begin(), disabled.end(), json(id)), disabled.end());
    if (!enabled) {
        disabled.push_back(id);
    }
    store_fx(db, fx);
    tx.commit();
    return ok();
}

wire::Value reset_fx(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    if (in.require_string("scope", 10) != "all") {
        refuse_pet_input("scope 只能是 all");
    }
    // Only scope "all" reaches here; custom effects, disables, weather overrides and triggers all
    // go together.
    remove_pet_setting(db, kFxConfigKey);
    return ok();
}

wire::Value set_fx_effect(store::Database& db, const wire::Value& input, std::int64_t) {
    // Checked before the transaction opens. A saved id is overwritten in place, keeping its
    // position and never counting toward the limit; only a new id is refused once 100 are stored.
    json effect = checked_effect(input);
    store::Transaction tx(db);
    json fx = stored_fx(db);
    json& effects = fx["effects"];
    const auto existing = find_id(effects, "id", effect["id"].get<std::string>());
    if (existing != effects.end()) {
        *existing = std::move(effect);
    } else if (effects.size() >= kMaxStoredEffects) {
        refuse_pet_input("自定义与修改过的特效最多 100 个");
    } else {
        effects.push_back(std::move(effect));
    }
    store_fx(db, fx);
    tx.commit();
    return ok();
}

wire::Value delete_fx_effect(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const std::string id = effect_id(in);
    store::Transaction tx(db);
    json fx = stored_fx(db);
    json& effects = fx["effects"];
    const auto existing = find_id(effects, "id", id);
    if (existing == effects.end()) {
        throw rpc::Error(rpc::Code::NotFound, "没有保存过这个特效:" + id);
    }
    effects.erase(existing);
    // For a built-in id the saved copy was an edit, so deleting it reverts to the built-in, which
    // still exists and keeps its switches and triggers.
    const bool reverted = is_builtin_effect(id);
    if (!reverted) {
        // A custom effect that is gone must not linger as a switch or a
        // trigger pointing at nothing.
        json& disabled = fx["disabled"];
        disabled.erase(std::remove(disabled.begin(), disabled.end(), json(id)), disabled.end());
        json& everyday = fx["triggers"]["everyday"];
        everyday.erase(std::remove(everyday.begin(), everyday.end(), json(id)), everyday.end());
        json& holiday = fx["triggers"]["holiday"];
        // Erases every holiday whose effect is the deleted id; erase returns the following
        // position, so no entry is skipped.
        for (auto it = holiday.begin(); it != holiday.end();) {
            it = *it == id ? holiday.erase(it) : std::next(it);
        }
    }
    store_fx(db, fx);
    tx.commit();
    return wire::Value::object({{"reverted", reverted}});
}

wire::Value set_weather_fx(store::Database& db, const wire::Value& input, std::int64_t) {
    const rpc::InputReader in(input);
    in.require_object();
    const std::string condition = condition_of(in);
    const wire::Value* def = in.member("def");
    std::optional<json> weather;
    // No def means the override for this condition is cleared.
    if (def != nullptr) {
        weather = checked_weather(*def, condition);
        // Saving the built-in values is the same as having no override.
        const json& builtins = builtin_weather();
        // The whole checked object is compared with each built-in entry; any difference, even in
        // one number, keeps it as an override.
        if (std::find(builtins.begin(), builtins.end(), *weather) != builtins.end()) {
            weather.reset();
        }
    }
    store::Transaction tx(db);
    json fx = stored_fx(db);
    json& overrides = fx["weather"];
    const auto existing = find_id(overrides, "condition", condition);
    // Removing before appending keeps at most one override per condition; an edited one moves to
    // the end.
    if (existing != overrides.end()) {
        overrides.erase(existing);
    }
    if (weather) {
        overrides.push_back(std::move(*weather));
    }
    store_fx(db, fx);
    tx.commit();
    return wire::Value::object({{"cleared", !weather.has_value()}});
}

wire::Value set_fx_triggers(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    const wire::Value* holiday = in.member("holiday");
    const wire::Value* everyday = in.member("everyday");
    if (holiday != nullptr && !holiday->is(wire::Kind::Object)) {
        refuse_pet_input("holiday 必须是节日到特效 id 的对象");
    }
    if (everyday != nullptr && !everyday->is(wire::Kind::Array)) {
        refuse_pet_input("everyday 必须是特效 id 列表");
    }
    store::Transaction tx(db);
    json fx = stored_fx(db);
    const auto known_effect = [&](const wire::Value& v, const std::string& what) {
        // Checked against fx as read inside the transaction, so only built-in ids and ids saved at
        // that moment pass.
        if (!v.is(wire::Kind::String) || !is_effective(fx, v.as_text())) {
            refuse_pet_input(what + " 不是已有的特效");
        }
        return v.as_text();
    };
    // Both triggers are rebuilt from the input and replace the stored ones whole; an omitted
    // member ends up empty, not kept.
    json map = json::object();
    if (holiday != nullptr) {
        for (const auto& [key, value] : holiday->members()) {
            if (!is_holiday(key)) {
                refuse_pet_input("未知节日:" + key);
            }
            map[key] = known_effect(value, "节日 " + key + " 的特效");
        }
    }
    json pool = json::array();
    if (everyday != nullptr) {
        for (const wire::Value& v : everyday->items()) {
            const std::string id = known_effect(v, "日常特效");
            // Duplicates are dropped in first-seen order: ["snow","hearts","snow"] stores
            // ["snow","hearts"].
            if (std::find(pool.begin(), pool.end(), json(id)) == pool.end()) {
                pool.push_back(id);
            }
        }
    }
    // cleared reports that no trigger of either kind remains.
    const bool cleared = map.empty() && pool.empty();
    fx["triggers"] = {{"holiday", std::move(map)}, {"everyday", std::move(pool)}};
    store_fx(db, fx);
    tx.commit();
    return wire::Value::object({{"cleared", cleared}});
}

}  // namespace lumora::shop
