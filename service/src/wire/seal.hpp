// The seal around a TypedJson text: SHA-256 digest of the text, AES-256-GCM
// (24-byte nonce) over 16 random bytes + text + 16 random bytes, the tag, and
// the nonce, all as lowercase hexadecimal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/typed_json.hpp"

namespace lumora::wire {

using Key = std::array<std::uint8_t, 32>;

// 64 hexadecimal characters (either case) → key; throws std::invalid_argument.
Key parse_key(std::string_view hex);

std::string seal_text(const std::string& typed_json_text, const Key& key);
// Throws FormatError ("Hash check failed", a GCM or hexadecimal failure).
std::string open_text(std::string_view sealed, const Key& key);

// serialize + seal, open + deserialize.
std::string seal_value(const Value& value, const Key& key);
Value open_value(std::string_view sealed, const Key& key);

}  // namespace lumora::wire
