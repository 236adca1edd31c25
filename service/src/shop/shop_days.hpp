// The shop's calendar. The shop trades in China, so its days are the
// calendar days of Asia/Shanghai (UTC+8 all year, no daylight saving): a
// sale at 16:30 UTC belongs to the next day there. Every figure that is
// counted by day uses these, never the machine's own time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::shop {

inline constexpr std::int64_t kDayMs = std::int64_t{24} * 60 * 60 * 1000;
inline constexpr std::int64_t kShopUtcOffsetMs = std::int64_t{8} * 60 * 60 * 1000;

// The first millisecond of the shop day that holds `ms`.
std::int64_t shop_day_start(std::int64_t ms);

// "YYYY-MM-DD" of the shop day that holds `ms`.
std::string shop_day_text(std::int64_t ms);

// The first millisecond of the shop day written as "YYYY-MM-DD" (an existing
// calendar date from 1970 to 9999); nothing for any other text.
std::optional<std::int64_t> parse_shop_day(std::string_view text);

}  // namespace lumora::shop
