// AES-256-GCM through OpenSSL with an IV of any length (the seal uses 24
// bytes; GCM then derives the pre-counter block with GHASH over the IV).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumora::wire::detail {

inline constexpr std::size_t kGcmTagBytes = 16;

// Ciphertext followed by the 16-byte tag.
std::vector<std::uint8_t> gcm_encrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> aad,
                                      std::span<const std::uint8_t> plaintext);

// Takes ciphertext followed by the tag; throws FormatError (message starting
// "GCM") when it is shorter than the tag or the tag does not match.
std::vector<std::uint8_t> gcm_decrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> aad,
                                      std::span<const std::uint8_t> sealed);

}  // namespace lumora::wire::detail
