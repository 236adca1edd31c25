#include "shop/demo_seed.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/settings.hpp"

namespace lumora::shop {
namespace {

// Settings hold text; flags are written the way the console writes them.
std::string as_setting_text(const std::string& key, const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number() || value.is_object() || value.is_array()) {
        return value.dump();
    }
    throw std::invalid_argument("demo setting " + key + " has no usable value");
}

}  // namespace

int seed_demo_settings(store::Store& store, std::string_view settings_json) {
    const nlohmann::json parsed = nlohmann::json::parse(settings_json, nullptr, false);
    if (!parsed.is_object()) {
        throw std::invalid_argument("demo settings must be a JSON object");
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [key, value] : parsed.items()) {
        rows.emplace_back(key, as_setting_text(key, value));
    }
    return store.with([&rows](store::Database& db) {
        store::Transaction tx(db);
        if (store::count_settings(db) > 0) {
            return 0;
        }
        for (const auto& [key, value] : rows) {
            store::put_setting(db, key, value);
        }
        tx.commit();
        return static_cast<int>(rows.size());
    });
}

}  // namespace lumora::shop
