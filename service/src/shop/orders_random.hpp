// Unpredictable text for order numbers and payment codes, from OpenSSL's
// CSPRNG. An order number alone opens the order with its credentials, so it
// has to be as hard to guess as a session token.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::shop {

// Digits and upper-case letters without I, L, O and U: nothing a buyer can
// misread or mistype when reading a number to support (0/O, 1/I/L).
inline constexpr std::string_view kOrderNumberAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// 24 characters of 32 symbols: 120 random bits.
inline constexpr std::size_t kOrderNumberLength = 24;

// `length` characters drawn uniformly from `alphabet` (2 to 256 distinct
// symbols). Throws std::runtime_error when no random bytes can be had.
std::string random_text(std::string_view alphabet, std::size_t length);

std::string new_order_number();

}  // namespace lumora::shop
