// Numbers as JavaScript writes and reads them. The page produces every number
// of the wire format with Number.prototype.toString and reads them back with
// Number(), so the service must agree digit for digit.
#pragma once

#include <string>
#include <string_view>

namespace lumora::wire::detail {

// Number::toString(10): shortest round-trip digits, decimal notation for
// 1e-6 <= |x| < 1e21, otherwise "1e+21" / "1.5e-7". -0 gives "0".
void append_js_number(std::string& out, double x);
std::string js_number_text(double x);

// Number(text) for a string: surrounding JavaScript white space ignored, ""
// is 0, decimal literals, "Infinity" with optional sign, 0x / 0o / 0b
// integers; anything else is NaN.
double js_string_to_number(std::string_view text);

// A JSON number literal (already checked against the JSON grammar) to the
// nearest double; overflow gives ±Infinity and underflow ±0 as JSON.parse does.
double json_number_value(std::string_view literal);

// Drops JavaScript white space and line terminators from both ends of UTF-8
// text.
std::string_view js_trim(std::string_view text);

}  // namespace lumora::wire::detail
