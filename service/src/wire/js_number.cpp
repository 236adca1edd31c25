/*
 * Converts between doubles and the text that JavaScript's Number toString and Number() produce and
 * accept. append_js_number takes the shortest round-trip digits from std::to_chars and lays them
 * out by JavaScript's thresholds, and js_number_text wraps it. For reading, js_trim strips
 * JavaScript white space through space_at and space_before. js_string_to_number checks the
 * string-literal shape and hands a rebuilt literal to json_number_value, which turns from_chars
 * range errors into ±Infinity or ±0. No state is shared: each function works only on its
 * arguments.
 */
#include "wire/js_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace lumora::wire::detail {

void append_js_number(std::string& out, double x) {
    if (std::isnan(x)) {
        out += "NaN";
        return;
    }
    if (std::isinf(x)) {
        out += x > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // Catches -0 as well as +0, because -0 == 0, so both print "0".
    if (x == 0) {
        out += '0';
        return;
    }
    // Shortest round-trip digits in scientific form, then JavaScript's layout
    // rules: k significant digits, decimal exponent n (value = 0.digits × 10^n).
    char buf[48];
    // With no precision given, scientific to_chars emits the shortest digits that read back to the
    // same double: 123.456 gives "1.23456e+02" and 1e-7 gives "1e-07".
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // A shortest double form has at most 17 significant digits, so 24 leaves room.
    char digits[24];
    int k = 0;
    while (p < end && *p != 'e') {
        if (*p != '.') digits[k++] = *p;
        ++p;
    }
    int exponent = 0;
    if (p < end) {
        ++p;  // 'e'
        // from_chars accepts a leading '-' but not '+', so a plus sign is skipped by hand.
        if (p < end && *p == '+') ++p;
        std::from_chars(p, end, exponent);
    }
    // n shifts the scientific exponent so the value reads 0.digits × 10^n: "1.23456e+02" has k = 6
    // and n = 3.
    const int n = exponent + 1;
    // Integer layout is all digits, then n - k zeros. 1500 has digits "15", k = 2 and n = 4,
    // giving "1500". 1e21 has n = 22 and falls through to exponent form.
    if (k <= n && n <= 21) {
        out.append(digits, static_cast<std::size_t>(k));
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 123.456 with k = 6 and n = 3 gives "123", ".", "456".
        out.append(digits, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits + n, static_cast<std::size_t>(k - n));
    } else if (-6 < n && n <= 0) {
        // Covers small magnitudes down to 1e-6. 0.000001 has exponent -6, so n = -5 and the text
        // is "0." plus five zeros plus "1". 1e-7 has n = -6 and goes to exponent form.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out.append(digits, static_cast<std::size_t>(k));
    } else {
        // Exponent form: one digit, any others after a point, then a signed exponent n - 1 that
        // undoes the shift. 1e-7 gives "1e-7" and 1.5e21 gives "1.5e+21".
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits + 1, static_cast<std::size_t>(k - 1));
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(n - 1 >= 0 ? n - 1 : 1 - n);
    }
}

std::string js_number_text(double x) {
    std::string s;
    append_js_number(s, x);
    return s;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the JavaScript white space or line terminator starting at p, 0
// when there is none. Covers TAB, VT, FF, SP, NBSP, ZWNBSP, the Zs category,
// LF, CR, LS and PS.
std::size_t space_at(std::string_view s, std::size_t i) {
    // The ASCII cases (TAB, LF, VT, FF, CR and space) are one byte each.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x09 || b == 0x0A || b == 0x0B || b == 0x0C || b == 0x0D || b == 0x20) return 1;
    // Reading past the end gives 0, which matches no continuation byte, so a truncated sequence
    // counts as no space.
    auto at = [&](std::size_t j) { return j < s.size() ? static_cast<unsigned char>(s[j]) : 0; };
    if (b == 0xC2 && at(i + 1) == 0xA0) return 2;                       // U+00A0
    if (b == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;  // U+1680
    if (b == 0xE2 && at(i + 1) == 0x80) {
        const unsigned c = at(i + 2);
        if (c >= 0x80 && c <= 0x8A) return 3;               // U+2000..U+200A
        if (c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;  // U+2028, U+2029, U+202F
    }
    if (b == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) return 3;  // U+205F
    if (b == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return 3;  // U+3000
    if (b == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) return 3;  // U+FEFF
    return 0;
}

// Position of the last character that starts a white space sequence ending
// exactly at `end`, or npos.
std::size_t space_before(std::string_view s, std::size_t end) {
    // Tries lengths 1, 2 and 3 back from end. For "a\xC2\xA0" with end 3, length 1 sees A0 alone
    // and fails, and length 2 finds NBSP at start 1.
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        const std::size_t start = end - len;
        if (space_at(s, start) == len) return start;
    }
    return std::string_view::npos;
}

// Accumulates left to right as value × radix + d, so "ff" in radix 16 gives 15 × 16 + 15 = 255. An
// empty string gives NaN. So does any character that is not a hex digit, or a digit not below
// radix, such as '8' in radix 8.
double radix_integer(std::string_view digits, int radix) {
    if (digits.empty()) return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    for (char c : digits) {
        int d = 0;
        if (is_digit(c)) {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (d >= radix) return std::numeric_limits<double>::quiet_NaN();
        value = value * radix + d;
    }
    return value;
}

}  // namespace

std::string_view js_trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = space_before(text, end);
        // Stops the backward scan at begin, so the trailing loop never takes bytes the leading
        // loop already handled.
        if (start == std::string_view::npos || start < begin) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// from_chars gives the nearest double. Only a range error (overflow or underflow), where it leaves
// value unchanged, takes the slow path.
double json_number_value(std::string_view literal) {
    double value = 0;
    const char* first = literal.data();
    const char* last = first + literal.size();
    const auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc::result_out_of_range) return value;
    // Out of range: decide between overflow and underflow from the decimal
    // magnitude (position of the first significant digit plus the exponent).
    const bool negative = !literal.empty() && literal[0] == '-';
    std::size_t i = negative ? 1 : 0;
    long long magnitude = 0;
    bool seen_point = false;
    bool seen_significant = false;
    // magnitude ends as the count of integer digits from the first significant one, or as minus
    // the zeros between the point and the first significant digit. "123.4" gives 3 and "0.00012"
    // gives -3, so the value is 0.d × 10^(magnitude + exponent).
    for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
        const char c = literal[i];
        if (c == '.') {
            seen_point = true;
        } else if (!seen_significant) {
            if (c != '0') {
                seen_significant = true;
                if (!seen_point) ++magnitude;
            } else if (seen_point) {
                --magnitude;
            }
        } else if (!seen_point) {
            ++magnitude;
        }
    }
    long long exponent = 0;
    if (i < literal.size()) {
        ++i;
        bool exp_negative = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) {
            exp_negative = literal[i] == '-';
            ++i;
        }
        for (; i < literal.size(); ++i) {
            // Stops growing past a billion so long long cannot overflow, while the sign test below
            // still lands on the same side of zero.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[i] - '0');
        }
        if (exp_negative) exponent = -exponent;
    }
    // A positive sum means the value is at least 1, where a range error can only be overflow;
    // otherwise it is below 1 and underflowed. "123e400" gives Infinity, and "0.00012e-400" (-403)
    // gives 0.
    const double big = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -big : big;
}

double js_string_to_number(std::string_view text) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string_view s = js_trim(text);
    // Number("") and all-space strings are 0, not NaN.
    if (s.empty()) return 0;
    // Radix prefixes are tried before any sign, so "-0x10" reaches the decimal path and ends as
    // NaN. "0x" alone (size 2) fails there as well.
    if (s.size() > 2 && s[0] == '0') {
        const char p = s[1];
        if (p == 'x' || p == 'X') return radix_integer(s.substr(2), 16);
        if (p == 'o' || p == 'O') return radix_integer(s.substr(2), 8);
        if (p == 'b' || p == 'B') return radix_integer(s.substr(2), 2);
    }
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Only this exact spelling counts; "inf" or "infinity" end as NaN below.
    if (s == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    // StrUnsignedDecimalLiteral: digits [. digits] | . digits, then [e [sign] digits].
    std::size_t i = 0;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
    }
    // A lone "." or a bare sign has no digits.
    if (int_digits + frac_digits == 0) return nan;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
        // An 'e' needs at least one exponent digit, so "1e" and "1e+" are NaN.
        if (exp_digits == 0) return nan;
    }
    // Trailing text such as "12px" makes the whole string NaN; no prefix is parsed.
    if (i != s.size()) return nan;
    // Rebuild as a JSON-shaped literal ("1." and ".5" are fine for from_chars
    // but the overflow helper expects a leading digit).
    std::string literal;
    literal.reserve(s.size() + 2);
    if (negative) literal += '-';
    // ".5" becomes "0.5" and "-.5" becomes "-0.5", so json_number_value's magnitude scan starts on
    // a digit.
    if (int_digits == 0) literal += '0';
    literal.append(s);
    return json_number_value(literal);
}

}  // namespace lumora::wire::detail
