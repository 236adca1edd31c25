#include "shop/shop_days.hpp"

#include <chrono>
#include <cstdio>

namespace lumora::shop {
namespace {

// Floor division: days before 1970 still start at their own midnight.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t day_number(std::int64_t ms) { return floor_div(ms + kShopUtcOffsetMs, kDayMs); }

}  // namespace

std::int64_t shop_day_start(std::int64_t ms) { return day_number(ms) * kDayMs - kShopUtcOffsetMs; }

std::string shop_day_text(std::int64_t ms) {
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{day_number(ms)}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<std::int64_t> parse_shop_day(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (std::size_t k = 0; k < lengths[i]; ++k) {
            const char c = text[starts[i] + k];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    const std::chrono::year_month_day date{std::chrono::year{parts[0]},
                                           std::chrono::month{static_cast<unsigned>(parts[1])},
                                           std::chrono::day{static_cast<unsigned>(parts[2])}};
    if (parts[0] < 1970 || !date.ok()) {
        return std::nullopt;
    }
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    return days * kDayMs - kShopUtcOffsetMs;
}

}  // namespace lumora::shop
