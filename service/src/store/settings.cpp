/*
 * Reads and writes the settings key-value table through bound parameters, and turns a setting's
 * text into a yes/no flag. A lookup returns nothing for a missing key, and a write inserts or
 * overwrites in one statement.
 */
#include "store/settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace lumora::store {

std::optional<std::string> get_setting(Database& db, std::string_view key) {
    Statement query = db.prepare("SELECT value FROM settings WHERE key = ?1");
    query.bind_text(1, key);
    // No row means the key was never stored; an empty stored value still comes back as an empty
    // string.
    if (!query.step()) {
        return std::nullopt;
    }
    return query.column_text(0);
}

void put_setting(Database& db, std::string_view key, std::string_view value) {
    // Because key is the primary key, the upsert keeps one row per key: writing the same key twice
    // replaces its value.
    db.prepare(
          "INSERT INTO settings (key, value) VALUES (?1, ?2)"
          " ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind_text(1, key)
        .bind_text(2, value)
        .run();
}

std::vector<std::pair<std::string, std::string>> all_settings(Database& db) {
    Statement query = db.prepare("SELECT key, value FROM settings ORDER BY key");
    std::vector<std::pair<std::string, std::string>> rows;
    while (query.step()) {
        rows.emplace_back(query.column_text(0), query.column_text(1));
    }
    return rows;
}

std::int64_t count_settings(Database& db) {
    Statement query = db.prepare("SELECT COUNT(*) FROM settings");
    // COUNT(*) always yields exactly one row, so the result of step needs no check.
    query.step();
    return query.column_int(0);
}

std::optional<bool> parse_flag(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    // Lower-casing after trimming lets "  YES " match "yes" in kTrue and " Off" match "off" in
    // kFalse.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> kTrue{"true", "1", "yes", "on"};
    constexpr std::array<std::string_view, 4> kFalse{"false", "0", "no", "off"};
    if (std::find(kTrue.begin(), kTrue.end(), lower) != kTrue.end()) {
        return true;
    }
    if (std::find(kFalse.begin(), kFalse.end(), lower) != kFalse.end()) {
        return false;
    }
    return std::nullopt;
}

}  // namespace lumora::store
