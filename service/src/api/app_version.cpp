/*
 * Keeps the client release on offer as four setting rows: the version text, two JSON objects keyed
 * by system (versions and downloads), and the notes. offer_release checks the whole record before
 * writing anything, then writes all four rows in one transaction, so a rejected record leaves the
 * stored release as it was. app_version reads the rows back. text_map_setting drops and logs
 * anything in the two objects that is not text.
 */
#include "api/app_version.hpp"

#include <string>

#include "store/settings.hpp"
#include "util/log.hpp"

namespace lumora::api {
namespace {

// A missing row gives {} with no log. Unparsable or non-object text gives {} with a warning.
// Non-text entries are dropped one by one, so {"win": "1.2", "mac": 3} gives {"win": "1.2"}.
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

// Checked with size(), so this bounds the version's UTF-8 bytes, not its characters.
constexpr std::size_t kMaxVersionChars = 64;

// An empty object passes, so an omitted or empty versions member is stored as {}.
bool is_text_map(const nlohmann::json& value) {
    if (!value.is_object()) {
        return false;
    }
    for (const auto& [os, entry] : value.items()) {
        if (!entry.is_string()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> offer_release(store::Database& db, const nlohmann::json& release) {
    if (!release.is_object()) {
        return "请求体必须是 JSON 对象";
    }
    const auto version = release.find("version");
    if (version == release.end() || !version->is_string() ||
        version->get_ref<const std::string&>().empty() ||
        version->get_ref<const std::string&>().size() > kMaxVersionChars) {
        return "version 必须是非空文本";
    }
    const nlohmann::json empty = nlohmann::json::object();
    // An absent member becomes the empty object. It is stored as "{}", which clears any per-system
    // entries from the previous release. The reference stays valid because empty outlives it.
    const nlohmann::json& versions = release.contains("versions") ? release.at("versions") : empty;
    const nlohmann::json& downloads =
        release.contains("downloads") ? release.at("downloads") : empty;
    if (!is_text_map(versions) || !is_text_map(downloads)) {
        return "versions 与 downloads 必须是以系统为键、文本为值的对象";
    }
    const auto notes = release.find("notes");
    // notes is optional, but when present it must be text. An absent notes member stores "".
    if (notes != release.end() && !notes->is_string()) {
        return "notes 必须是文本";
    }
    // All four rows are written in one transaction, so a reader never sees a new version next to
    // old downloads.
    store::Transaction transaction(db);
    store::put_setting(db, kAppVersionKey, version->get_ref<const std::string&>());
    store::put_setting(db, kAppVersionsKey, versions.dump());
    store::put_setting(db, kAppDownloadsKey, downloads.dump());
    store::put_setting(db, kAppReleaseNotesKey,
                       notes == release.end() ? "" : notes->get_ref<const std::string&>());
    transaction.commit();
    return std::nullopt;
}

nlohmann::json app_version(store::Database& db) {
    return {
        {"version", store::get_setting(db, kAppVersionKey).value_or("")},
        {"versions", text_map_setting(db, kAppVersionsKey)},
        {"downloads", text_map_setting(db, kAppDownloadsKey)},
        {"notes", store::get_setting(db, kAppReleaseNotesKey).value_or("")},
    };
}

}  // namespace lumora::api
