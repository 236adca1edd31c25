/*
 * Converts between ISO 8601 date text and JavaScript-style time values in milliseconds since
 * 1970-01-01 UTC. Parsing walks the text once with a cursor and checks each field as it goes. It
 * then turns the date into a day count and the time of day into milliseconds, and clips the result
 * to the valid range. Formatting splits a time value into whole days and the remaining
 * milliseconds, turns the days back into year, month and day, and pads each field to a fixed
 * width.
 */
#include "wire/js_date.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumora::wire::detail {

namespace {

// 8.64e15 ms is 100,000,000 days, the limit on either side of the epoch.
constexpr double kMaxTime = 8.64e15;
constexpr std::int64_t kMsPerDay = 86'400'000;

// Rounds toward negative infinity: floor_div(-1, 86400000) is -1 where plain / gives 0, so times
// before 1970 land on the previous day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year, so January and February
    // are counted in the previous year.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floor_div(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4 and day of era 135080 give 584388 + 135080 = 719468, so this
    // subtraction makes the epoch day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so mp 10 and 11 become January and February, and the year then
    // moves forward by one.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Writes at least width digits with leading zeros, and value must not be negative. Example: 7 at
// width 2 gives "07", and 275760 at width 4 still gives all six digits.
void append_padded(std::string& out, std::int64_t value, int width) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

class DateParser {
public:
    explicit DateParser(std::string_view s) : s_(s) {}

    double parse() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::int64_t year = 0;
        // A signed year must have exactly six digits: "+002024" parses, while "+2024" does not.
        if (peek('+') || peek('-')) {
            const bool negative = s_[pos_] == '-';
            ++pos_;
            if (!digits(6, year)) return nan;
            if (negative && year == 0) return nan;  // "-000000" is not a year
            if (negative) year = -year;
        } else if (!digits(4, year)) {
            return nan;
        }
        std::int64_t month = 1;
        std::int64_t day = 1;
        if (accept('-')) {
            if (!digits(2, month) || month < 1 || month > 12) return nan;
            if (accept('-')) {
                if (!digits(2, day) || day < 1) return nan;
            }
        }
        // This check comes after parsing, so an omitted day (1) passes, and "2023-02-29" fails
        // because 2023 is not a leap year.
        if (day > days_in_month(year, static_cast<unsigned>(month))) return nan;
        std::int64_t hour = 0;
        std::int64_t minute = 0;
        std::int64_t second = 0;
        std::int64_t millis = 0;
        std::int64_t offset_minutes = 0;
        if (accept('T')) {
            if (!digits(2, hour) || !accept(':') || !digits(2, minute)) return nan;
            if (accept(':')) {
                if (!digits(2, second)) return nan;
                if (accept('.')) {
                    // Any number of fraction digits; milliseconds are the first three.
                    std::size_t count = 0;
                    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
                        if (count < 3) millis = millis * 10 + (s_[pos_] - '0');
                        ++count;
                        ++pos_;
                    }
                    if (count == 0) return nan;
                    // Scales short fractions: ".5" gives 500 and ".05" gives 50; digits after the
                    // third are read and then dropped.
                    for (std::size_t i = count; i < 3; ++i) millis *= 10;
                }
            }
            if (hour > 24 || minute > 59 || second > 59) return nan;
            // 24:00 is allowed only as the exact end of a day; it adds a full day of milliseconds
            // and lands on the next midnight.
            if (hour == 24 && (minute != 0 || second != 0 || millis != 0)) return nan;
            if (accept('Z')) {
                offset_minutes = 0;
            } else if (peek('+') || peek('-')) {
                const bool negative = s_[pos_] == '-';
                ++pos_;
                std::int64_t oh = 0;
                std::int64_t om = 0;
                if (!digits(2, oh) || !accept(':') || !digits(2, om) || oh > 23 || om > 59) {
                    return nan;
                }
                // The offset is subtracted from local minutes below, so "T10:00+02:00" becomes
                // 08:00 UTC.
                offset_minutes = (negative ? -1 : 1) * (oh * 60 + om);
            }
            // A date-time without an offset is local time in JavaScript; the
            // service has no meaningful local zone, so it reads it as UTC.
        }
        // Any leftover character makes the text invalid, including an offset or Z after a
        // date-only form such as "2020-01-01Z".
        if (pos_ != s_.size()) return nan;
        const std::int64_t days =
            days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
        // Example: "1970-01-02T00:00:01Z" gives 1 × 86400000 + 1000 = 86401000.
        const double t = static_cast<double>(days) * kMsPerDay +
                         static_cast<double>(
                             ((hour * 60 + minute - offset_minutes) * 60 + second) * 1000 + millis);
        // Parsed dates beyond ±8.64e15, such as +275760-09-14, become NaN here.
        return time_clip(t);
    }

private:
    bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    bool accept(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    bool digits(int count, std::int64_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9') return false;
            value = value * 10 + (s_[pos_++] - '0');
        }
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

double time_clip(double ms) {
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxTime)
        return std::numeric_limits<double>::quiet_NaN();
    return std::trunc(ms) + 0.0;  // + 0.0 turns -0 into +0
}

bool is_valid_time(double ms) { return std::isfinite(ms) && std::fabs(ms) <= kMaxTime; }

void append_iso_date(std::string& out, double ms) {
    const auto t = static_cast<std::int64_t>(ms);
    // Example: -1 ms gives days -1 and rest 86399999, which prints as 1969-12-31T23:59:59.999Z.
    const std::int64_t days = floor_div(t, kMsPerDay);
    std::int64_t rest = t - days * kMsPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    // Years outside 0-9999 take a sign and six digits, as toISOString does, so year -1 prints as
    // -000001.
    if (year >= 0 && year <= 9999) {
        append_padded(out, year, 4);
    } else {
        out += year < 0 ? '-' : '+';
        append_padded(out, year < 0 ? -year : year, 6);
    }
    out += '-';
    append_padded(out, month, 2);
    out += '-';
    append_padded(out, day, 2);
    out += 'T';
    append_padded(out, rest / 3'600'000, 2);
    rest %= 3'600'000;
    out += ':';
    append_padded(out, rest / 60'000, 2);
    rest %= 60'000;
    out += ':';
    append_padded(out, rest / 1000, 2);
    out += '.';
    append_padded(out, rest % 1000, 3);
    out += 'Z';
}

std::string iso_date_text(double ms) {
    std::string s;
    append_iso_date(s, ms);
    return s;
}

double parse_date_text(std::string_view text) { return DateParser(text).parse(); }

}  // namespace lumora::wire::detail
