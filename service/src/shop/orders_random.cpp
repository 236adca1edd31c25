#include "shop/orders_random.hpp"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace lumora::shop {

std::string random_text(std::string_view alphabet, std::size_t length) {
    if (alphabet.size() < 2 || alphabet.size() > 256) {
        throw std::invalid_argument("random_text needs 2 to 256 symbols");
    }
    // Bytes at or above the largest multiple of the alphabet size are thrown
    // away, so every symbol is equally likely.
    const std::size_t limit = 256 - (256 % alphabet.size());
    std::string out;
    out.reserve(length);
    std::array<unsigned char, 64> buffer{};
    while (out.size() < length) {
        if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
            throw std::runtime_error("no random bytes available");
        }
        for (const unsigned char byte : buffer) {
            if (byte < limit && out.size() < length) {
                out.push_back(alphabet[byte % alphabet.size()]);
            }
        }
    }
    return out;
}

std::string new_order_number() { return random_text(kOrderNumberAlphabet, kOrderNumberLength); }

}  // namespace lumora::shop
