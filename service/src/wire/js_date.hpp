// Dates as JavaScript keeps them: a time value in whole milliseconds within
// ±8.64e15, NaN for an invalid date.
#pragma once

#include <string>
#include <string_view>

namespace lumora::wire::detail {

// TimeClip: NaN unless finite and within ±8.64e15; whole milliseconds; no -0.
double time_clip(double ms);
bool is_valid_time(double ms);

// Date.prototype.toISOString for a valid time value:
// "1970-01-01T00:00:00.000Z", "+275760-09-13T00:00:00.000Z".
void append_iso_date(std::string& out, double ms);
std::string iso_date_text(double ms);

// new Date(text) for the ISO forms JavaScript writes and reads: YYYY,
// YYYY-MM, YYYY-MM-DD or ±YYYYYY..., optionally THH:mm[:ss[.fraction]] and Z
// or ±HH:mm. NaN for anything else.
double parse_date_text(std::string_view text);

}  // namespace lumora::wire::detail
