// The settings table: free-form string values under string keys, edited by
// staff in the console and read by the storefront's plain paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/database.hpp"

namespace lumora::store {

std::optional<std::string> get_setting(Database& db, std::string_view key);
void put_setting(Database& db, std::string_view key, std::string_view value);
std::vector<std::pair<std::string, std::string>> all_settings(Database& db);
std::int64_t count_settings(Database& db);

// "true"/"false", "1"/"0", "yes"/"no", "on"/"off" (any case, surrounding
// spaces ignored); anything else is not a flag.
std::optional<bool> parse_flag(std::string_view text);

}  // namespace lumora::store
