// GET /api/app/version: the newest client release, read by the update check
// and the download page.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace lumora::api {

inline constexpr std::string_view kAppVersionKey = "app_version";
// JSON objects as text: {"<os>": "<version>"} and {"<os>": "<address>"},
// where an address is absolute or a path on this service.
inline constexpr std::string_view kAppVersionsKey = "app_versions";
inline constexpr std::string_view kAppDownloadsKey = "app_downloads";
inline constexpr std::string_view kAppReleaseNotesKey = "app_release_notes";

// {"version": text, "versions": {os: text}, "downloads": {os: text},
//  "notes": text}. Missing settings give "" and {}; a stored object that is
// not valid JSON, or a member that is not text, is left out (and logged) so
// that one bad edit in the console cannot break the update check.
nlohmann::json app_version(store::Database& db);

// A release to offer in place of the stored one, as a tester writes it:
// {"version": text (required), "versions": {os: text}, "downloads":
// {os: text}, "notes": text}. The record replaces the whole release, so a
// per-system version left from before cannot hide the new one. Answers what
// is wrong with it, or nothing when it is stored.
std::optional<std::string> offer_release(store::Database& db, const nlohmann::json& release);

}  // namespace lumora::api
