/*
 * Keeps customer passwords as scrypt text through OpenSSL. hash_password salts a password, derives
 * a key and formats both. verify_password parses stored text, derives again with the stored salt,
 * cost and key length, and compares in constant time. parse_stored refuses text outside the bounds
 * below before any derivation runs. verify_password_decoy spends the same derivation on a fixed
 * salt.
 */
#include "shop/passwords.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "rpc/input_reader.hpp"
#include "shop/orders_random.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

// scrypt's N (work and memory, a power of two), r (block size) and p (parallel lanes).
struct ScryptCost {
    std::uint64_t n = 0;
    std::uint64_t r = 0;
    std::uint64_t p = 0;
};

// About 16 MiB and a few tens of milliseconds per check on this kind of
// machine: slow for a guesser, quick for a person signing in.
constexpr ScryptCost kCost{std::uint64_t{1} << 14U, 8, 1};
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;
// Stored text asking for more than this is not ours and is not run.
constexpr std::uint64_t kMaxN = std::uint64_t{1} << 20U;
constexpr std::uint64_t kMaxR = 32;
constexpr std::uint64_t kMaxP = 16;
// Passed to scrypt as its memory ceiling; a derivation that needs more fails, and derive throws.
constexpr std::uint64_t kMaxMemoryBytes = std::uint64_t{1} << 30U;
// No 0/O, 1/I/l, 2/Z, 5/S, 6/b, 8/B.
constexpr std::string_view kReadableAlphabet = "abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY3479";

std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt,
                                  const ScryptCost& cost, std::size_t key_bytes) {
    std::vector<unsigned char> key(key_bytes);
    // EVP_PBE_scrypt returns 1 on success; any other result becomes an exception.
    if (EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), cost.n, cost.r,
                       cost.p, kMaxMemoryBytes, key.data(), key.size()) != 1) {
        throw std::runtime_error("scrypt failed");
    }
    return key;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // Keeps empty parts: "a$$b" gives "a", "" and "b". When no separator remains, end is npos
        // and substr takes the rest.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

struct Stored {
    ScryptCost cost;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

std::optional<Stored> parse_stored(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, '$');
    // Six parts: the "scrypt" tag, N, r, p, salt hex and key hex.
    if (parts.size() != 6 || parts[0] != "scrypt") {
        return std::nullopt;
    }
    const auto n = util::decimal<std::uint64_t>(parts[1]);
    const auto r = util::decimal<std::uint64_t>(parts[2]);
    const auto p = util::decimal<std::uint64_t>(parts[3]);
    auto salt = util::hex_bytes(parts[4]);
    auto key = util::hex_bytes(parts[5]);
    // scrypt needs N to be a power of two above 1: 16384 passes, while 1000 fails because 1000 &
    // 999 is 992, not 0.
    const bool power_of_two = n && *n >= 2 && (*n & (*n - 1)) == 0;
    if (!power_of_two || *n > kMaxN || !r || *r < 1 || *r > kMaxR || !p || *p < 1 || *p > kMaxP ||
        !salt || salt->empty() || !key || key->size() < 16 || key->size() > 64) {
        return std::nullopt;
    }
    return Stored{{*n, *r, *p}, std::move(*salt), std::move(*key)};
}

std::string format_stored(const ScryptCost& cost, const std::vector<unsigned char>& salt,
                          const std::vector<unsigned char>& key) {
    return "scrypt$" + std::to_string(cost.n) + "$" + std::to_string(cost.r) + "$" +
           std::to_string(cost.p) + "$" + util::hex_lower(salt.data(), salt.size()) + "$" +
           util::hex_lower(key.data(), key.size());
}

}  // namespace

std::optional<PasswordRuleProblem> check_password_rules(std::string_view password) {
    if (password.size() > kMaxPasswordBytes) {
        return PasswordRuleProblem::TooLong;
    }
    // Bytes are checked first, so an over-long password is refused before its characters are
    // counted. Eight Chinese characters (24 bytes) pass, seven do not.
    if (rpc::count_code_points(password) < kMinPasswordChars) {
        return PasswordRuleProblem::TooShort;
    }
    return std::nullopt;
}

std::string hash_password(std::string_view password) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw std::runtime_error("no random bytes for a password salt");
    }
    return format_stored(kCost, salt, derive(password, salt, kCost, kKeyBytes));
}

std::string generate_password(std::size_t length) { return random_text(kReadableAlphabet, length); }

bool verify_password(std::string_view password, std::string_view stored) {
    const std::optional<Stored> parsed = parse_stored(stored);
    if (!parsed) {
        return false;
    }
    // Deriving at the stored key's length makes both buffers the same size for the comparison.
    const std::vector<unsigned char> key =
        derive(password, parsed->salt, parsed->cost, parsed->key.size());
    return CRYPTO_memcmp(key.data(), parsed->key.data(), key.size()) == 0;
}

void verify_password_decoy(std::string_view password) {
    // The salt is fixed and the key is thrown away. Cost and key length match hash_password, so
    // the work equals verifying a password it wrote.
    static const std::vector<unsigned char> kSalt(kSaltBytes, 0x5A);
    derive(password, kSalt, kCost, kKeyBytes);
}

}  // namespace lumora::shop
