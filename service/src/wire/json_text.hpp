// JSON text as JSON.stringify writes it and JSON.parse reads it. Strings are
// kept as UTF-8 in which a lone UTF-16 surrogate (which a JavaScript string
// may hold) is the three-byte sequence ED A0..BF xx.
#pragma once

#include <string>
#include <string_view>

#include "wire/value.hpp"

namespace lumora::wire::detail {

// Deepest nesting of arrays and objects accepted anywhere in a document.
inline constexpr int kMaxNesting = 512;

// JSON.stringify of a string: quotes, escapes only '"', '\\' and control
// characters (\b \f \n \r \t, else \u00xx), lone surrogates as \udxxx, all
// else raw UTF-8. Bytes that are not UTF-8 become U+FFFD, as they would on
// their way into a JavaScript string.
void append_json_string(std::string& out, std::string_view text);

// JSON.parse: numbers to doubles, duplicate keys replace the earlier value in
// its place, objects in JavaScript enumeration order, invalid UTF-8 replaced
// by U+FFFD. Throws FormatError on malformed text or nesting deeper than
// kMaxNesting.
Value parse_json(std::string_view text);

}  // namespace lumora::wire::detail
