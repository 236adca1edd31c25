#include "api/app_version.hpp"

#include <string>

#include "store/settings.hpp"
#include "util/log.hpp"

namespace lumora::api {
namespace {

nlohmann::json text_map_setting(store::Database& db, std::string_view key) {
    nlohmann::json result = nlohmann::json::object();
    const auto stored = store::get_setting(db, key);
    if (!stored) {
        return result;
    }
    const nlohmann::json parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (!parsed.is_object()) {
        util::log_warning("setting " + std::string(key) + " is not a JSON object; ignored");
        return result;
    }
    for (const auto& [os, value] : parsed.items()) {
        if (value.is_string()) {
            result[os] = value;
        } else {
            util::log_warning("setting " + std::string(key) + ": entry " + os +
                              " is not text; ignored");
        }
    }
    return result;
}

}  // namespace

nlohmann::json app_version(store::Database& db) {
    return {
        {"version", store::get_setting(db, kAppVersionKey).value_or("")},
        {"versions", text_map_setting(db, kAppVersionsKey)},
        {"downloads", text_map_setting(db, kAppDownloadsKey)},
        {"notes", store::get_setting(db, kAppReleaseNotesKey).value_or("")},
    };
}

}  // namespace lumora::api
