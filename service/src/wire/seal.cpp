/*
 * Seals text into a lowercase hexadecimal string and opens it again. The layout is the SHA-256
 * digest of the text, then AES-256-GCM ciphertext of 16 random bytes, the text and 16 more random
 * bytes, then the tag and the 24-byte random nonce. open_text undoes the layout, lets GCM
 * authenticate the tag, strips the padding and compares the digest of what remains. seal_value and
 * open_value wrap these with serialize and deserialize, and gcm_encrypt and gcm_decrypt use the
 * same cipher with a caller-given IV and AAD, tag appended. Bad input throws FormatError, while
 * library, allocation or random-source failures throw std::runtime_error.
 */
#include "wire/seal.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "wire/gcm.hpp"

namespace lumora::wire {

namespace {

constexpr std::size_t kDigestBytes = 32;
// Longer than GCM's 12-byte default, so init sets the IV length explicitly.
constexpr std::size_t kNonceBytes = 24;
constexpr std::size_t kPadBytes = 16;  // random prefix and suffix around the text
// OpenSSL takes int lengths; feed large texts in pieces.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// Ciphertext is hex-encoded piece by piece through a buffer of this size.
constexpr std::size_t kSealBuffer = std::size_t{64} << 10;

constexpr char kHexDigits[] = "0123456789abcdef";

struct CtxFree {
    // Lets Ctx free the context on every exit, including throws from init and the GCM steps.
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

[[noreturn]] void gcm_failure(const char* what) { throw FormatError(std::string("GCM: ") + what); }

Ctx new_ctx() {
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("GCM: cannot allocate a cipher context");
    return ctx;
}

void init(EVP_CIPHER_CTX* ctx, bool encrypt, std::span<const std::uint8_t, 32> key,
          std::span<const std::uint8_t> iv) {
    // The cipher is chosen first, then the IV length is set, then key and IV are supplied, since
    // the length must be known before the IV is given.
    const auto init_fn = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // An empty IV, or one too long for an int, is refused before OpenSSL sees it.
    if (iv.empty() || iv.size() > INT_MAX ||
        init_fn(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) !=
            1 ||
        init_fn(ctx, nullptr, nullptr, key.data(), iv.data()) != 1) {
        throw std::runtime_error("GCM: cannot set up AES-256-GCM");
    }
}

// Runs `in` through the cipher into `out` (same length: GCM is a stream mode).
bool update(EVP_CIPHER_CTX* ctx, bool encrypt, const std::uint8_t* in, std::size_t n,
            std::uint8_t* out) {
    const auto update_fn = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    while (n > 0) {
        const int piece = static_cast<int>(std::min(n, kChunk));
        int written = 0;
        // GCM buffers nothing, so any count other than piece is treated as failure.
        if (update_fn(ctx, out, &written, in, piece) != 1 || written != piece) return false;
        in += piece;
        out += piece;
        n -= static_cast<std::size_t>(piece);
    }
    return true;
}

bool add_aad(EVP_CIPHER_CTX* ctx, bool encrypt, std::span<const std::uint8_t> aad) {
    const auto update_fn = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    std::size_t done = 0;
    while (done < aad.size()) {
        const int piece = static_cast<int>(std::min(aad.size() - done, kChunk));
        int written = 0;
        // A null output pointer makes the update call take these bytes as additional authenticated
        // data.
        if (update_fn(ctx, nullptr, &written, aad.data() + done, piece) != 1) return false;
        done += static_cast<std::size_t>(piece);
    }
    return true;
}

void random_bytes(std::uint8_t* p, std::size_t n) {
    // n is cast to int; the callers here pass only the nonce and pad sizes.
    if (RAND_bytes(p, static_cast<int>(n)) != 1) {
        throw std::runtime_error("No cryptographic random source available");
    }
}

// The two lowercase hexadecimal digits of each byte.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        for (int i = 0; i < 256; ++i) {
            pair[i][0] = kHexDigits[i >> 4];
            pair[i][1] = kHexDigits[i & 0xF];
        }
    }
};
constexpr HexPairs kHexPairs;

void append_hex(std::string& out, const std::uint8_t* p, std::size_t n) {
    const std::size_t at = out.size();
    out.resize(at + 2 * n);
    char* d = out.data() + at;
    // out is resized once, and each byte's two digits are then copied from the table in place.
    for (std::size_t i = 0; i < n; ++i) std::memcpy(d + 2 * i, kHexPairs.pair[p[i]], 2);
}

// Value of each byte as a hexadecimal digit, 0xFF for anything else.
constexpr std::uint8_t kNotHex = 0xFF;
struct HexTable {
    std::uint8_t value[256];
    constexpr HexTable() : value() {
        for (auto& v : value) v = kNotHex;
        for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<std::uint8_t>(i);
        for (int i = 0; i < 6; ++i) {
            value['a' + i] = static_cast<std::uint8_t>(10 + i);
            value['A' + i] = static_cast<std::uint8_t>(10 + i);
        }
    }
};
constexpr HexTable kHexTable;

// Returns -1 for a non-hex byte so parse_key can test with < 0.
int hex_value(unsigned char c) { return kHexTable.value[c] == kNotHex ? -1 : kHexTable.value[c]; }

std::vector<std::uint8_t> decode_hex(std::string_view text) {
    if (text.size() % 2 != 0) throw FormatError("Sealed text is not hexadecimal: odd length");
    std::vector<std::uint8_t> bytes(text.size() / 2);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned hi = kHexTable.value[in[2 * i]];
        const unsigned lo = kHexTable.value[in[2 * i + 1]];
        // kNotHex is 0xFF, so the OR exceeds 0x0F exactly when either byte is not a digit. The
        // offset names the first bad one: "0g" reports 1.
        if ((hi | lo) > 0x0F) {
            throw FormatError("Sealed text is not hexadecimal: bad character at offset " +
                              std::to_string(2 * i + (hi > 0x0F ? 0 : 1)));
        }
        bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return bytes;
}

void sha256(const std::uint8_t* p, std::size_t n, std::uint8_t* digest) {
    unsigned int length = 0;
    // A digest of any length other than 32 bytes counts as failure.
    if (EVP_Digest(p, n, digest, &length, EVP_sha256(), nullptr) != 1 || length != kDigestBytes) {
        throw std::runtime_error("SHA-256 failed");
    }
}

}  // namespace

namespace detail {

std::vector<std::uint8_t> gcm_encrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> aad,
                                      std::span<const std::uint8_t> plaintext) {
    Ctx ctx = new_ctx();
    init(ctx.get(), true, key, iv);
    // Ciphertext followed by the tag, in one buffer of plaintext size plus tag size.
    std::vector<std::uint8_t> out(plaintext.size() + kGcmTagBytes);
    std::uint8_t none[kGcmTagBytes];  // GCM's final step writes no bytes
    int final_len = 0;
    // AAD must go in before any plaintext, and the tag can be read only after the final step.
    if (!add_aad(ctx.get(), true, aad) ||
        !update(ctx.get(), true, plaintext.data(), plaintext.size(), out.data()) ||
        EVP_EncryptFinal_ex(ctx.get(), none, &final_len) != 1 || final_len != 0 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagBytes),
                            out.data() + plaintext.size()) != 1) {
        throw std::runtime_error("GCM: encryption failed");
    }
    return out;
}

std::vector<std::uint8_t> gcm_decrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> aad,
                                      std::span<const std::uint8_t> sealed) {
    if (sealed.size() < kGcmTagBytes) gcm_failure("ciphertext shorter than the 16-byte tag");
    // The last tag-sized bytes are the tag, and everything before them is ciphertext.
    const std::size_t n = sealed.size() - kGcmTagBytes;
    Ctx ctx = new_ctx();
    init(ctx.get(), false, key, iv);
    std::vector<std::uint8_t> plain(n);
    // OpenSSL only reads the tag; the const_cast is for its C signature.
    auto* tag = const_cast<std::uint8_t*>(sealed.data() + n);
    // AAD, then ciphertext, then the expected tag, all before the final step verifies it.
    if (!add_aad(ctx.get(), false, aad) ||
        !update(ctx.get(), false, sealed.data(), n, plain.data()) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes), tag) !=
            1) {
        gcm_failure("decryption failed");
    }
    std::uint8_t none[kGcmTagBytes];
    int final_len = 0;
    // On mismatch the decrypted bytes are wiped before throwing, so unauthenticated plaintext is
    // not left in memory.
    if (EVP_DecryptFinal_ex(ctx.get(), none, &final_len) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        gcm_failure("authentication tag mismatch (wrong key or altered data)");
    }
    return plain;
}

}  // namespace detail

// Exactly 64 hex digits of either case, two per key byte. Any other length or character throws
// std::invalid_argument, not FormatError.
Key parse_key(std::string_view hex) {
    if (hex.size() != 64) {
        throw std::invalid_argument("Sealing key must be 64 hexadecimal characters, got " +
                                    std::to_string(hex.size()));
    }
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = hex_value(static_cast<unsigned char>(hex[2 * i]));
        const int lo = hex_value(static_cast<unsigned char>(hex[2 * i + 1]));
        if (hi < 0 || lo < 0) throw std::invalid_argument("Sealing key is not hexadecimal");
        key[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return key;
}

std::string seal_text(const std::string& typed_json_text, const Key& key) {
    const auto* text = reinterpret_cast<const std::uint8_t*>(typed_json_text.data());
    const std::size_t n = typed_json_text.size();

    // Nonce and pads are fresh on each call, so sealing the same text twice differs everywhere but
    // the digest.
    std::uint8_t nonce[kNonceBytes];
    std::uint8_t prefix[kPadBytes];
    std::uint8_t suffix[kPadBytes];
    random_bytes(nonce, sizeof nonce);
    random_bytes(prefix, sizeof prefix);
    random_bytes(suffix, sizeof suffix);

    std::uint8_t digest[kDigestBytes];
    // Digest of the bare text; open_text recomputes it after removing the pads.
    sha256(text, n, digest);

    std::string out;
    // Exact final size: twice the digest, prefix, text, suffix, tag and nonce byte counts.
    out.reserve(2 * (n + kDigestBytes + 2 * kPadBytes + detail::kGcmTagBytes + kNonceBytes));
    append_hex(out, digest, sizeof digest);

    // Encrypt prefix ‖ text ‖ suffix piecewise, writing each piece's hex at
    // once instead of holding the whole ciphertext.
    Ctx ctx = new_ctx();
    init(ctx.get(), true, key, std::span<const std::uint8_t>(nonce, sizeof nonce));
    // At least 16 bytes, so each pad encrypts in one piece, and at most 64 KiB. n = 5 gives 16,
    // and n = 1 MiB gives 65536.
    std::vector<std::uint8_t> buffer(std::min(std::max(n, kPadBytes), kSealBuffer));
    auto encrypt_piece = [&](const std::uint8_t* p, std::size_t len) {
        while (len > 0) {
            const std::size_t piece = std::min(len, buffer.size());
            if (!update(ctx.get(), true, p, piece, buffer.data())) {
                throw std::runtime_error("GCM: encryption failed");
            }
            append_hex(out, buffer.data(), piece);
            p += piece;
            len -= piece;
        }
    };
    // The GCM keystream runs on across the three calls, so the result equals encrypting prefix ‖
    // text ‖ suffix at once, and the order must match open_text's stripping.
    encrypt_piece(prefix, sizeof prefix);
    encrypt_piece(text, n);
    encrypt_piece(suffix, sizeof suffix);
    std::uint8_t tag[detail::kGcmTagBytes];
    int final_len = 0;
    // final_len must be 0 because GCM holds nothing back. tag is scratch for the final call before
    // it receives the tag.
    if (EVP_EncryptFinal_ex(ctx.get(), tag, &final_len) != 1 || final_len != 0 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(sizeof tag), tag) !=
            1) {
        throw std::runtime_error("GCM: encryption failed");
    }
    append_hex(out, tag, sizeof tag);
    append_hex(out, nonce, sizeof nonce);
    // The pads are wiped, while the nonce is written into the output.
    OPENSSL_cleanse(prefix, sizeof prefix);
    OPENSSL_cleanse(suffix, sizeof suffix);
    return out;
}

std::string open_text(std::string_view sealed, const Key& key) {
    std::vector<std::uint8_t> bytes = decode_hex(sealed);
    // Digest first, nonce last, ciphertext with its tag between; anything
    // too short to hold a tag fails like a bad tag would.
    if (bytes.size() < kDigestBytes + detail::kGcmTagBytes + kNonceBytes) {
        // Too few bytes for digest, tag and nonce around an empty ciphertext.
        gcm_failure("ciphertext shorter than the 16-byte tag");
    }
    std::uint8_t digest[kDigestBytes];
    std::uint8_t nonce[kNonceBytes];
    std::copy_n(bytes.data(), kDigestBytes, digest);
    std::copy_n(bytes.data() + bytes.size() - kNonceBytes, kNonceBytes, nonce);
    std::uint8_t tag[detail::kGcmTagBytes];
    // n is the ciphertext length, lying between the digest and the tag.
    const std::size_t n = bytes.size() - kDigestBytes - kNonceBytes - detail::kGcmTagBytes;
    std::copy_n(bytes.data() + kDigestBytes + n, sizeof tag, tag);

    // Decrypt in place (GCM is a stream mode), then check the tag.
    std::uint8_t* plain = bytes.data() + kDigestBytes;
    Ctx ctx = new_ctx();
    init(ctx.get(), false, key, std::span<const std::uint8_t>(nonce, sizeof nonce));
    std::uint8_t none[detail::kGcmTagBytes];
    int final_len = 0;
    if (!update(ctx.get(), false, plain, n, plain) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(sizeof tag), tag) !=
            1) {
        gcm_failure("decryption failed");
    }
    // On tag failure the decrypted bytes are wiped before throwing.
    if (EVP_DecryptFinal_ex(ctx.get(), none, &final_len) != 1) {
        OPENSSL_cleanse(plain, n);
        gcm_failure("authentication tag mismatch (wrong key or altered data)");
    }

    // The text without the random prefix and suffix (nothing if the
    // plaintext is too short to hold them).
    const std::size_t begin = std::min(kPadBytes, n);
    const std::size_t end = n >= kPadBytes ? n - kPadBytes : 0;
    const std::size_t length = end > begin ? end - begin : 0;
    std::uint8_t actual[kDigestBytes];
    sha256(plain + begin, length, actual);
    // Even with a valid tag, the text between the pads must hash to the stored digest.
    if (CRYPTO_memcmp(actual, digest, kDigestBytes) != 0) throw FormatError("Hash check failed");
    return std::string(reinterpret_cast<const char*>(plain + begin), length);
}

// Seals the serialized form of value; open_value reverses it.
std::string seal_value(const Value& value, const Key& key) {
    return seal_text(serialize(value), key);
}

Value open_value(std::string_view sealed, const Key& key) {
    // Throws before any parsing if the tag or digest check fails; only one leading byte order mark
    // is then removed.
    std::string text = open_text(sealed, key);
    // The page decodes the bytes with TextDecoder, which drops a leading
    // byte order mark before the JSON is parsed.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return deserialize(text);
}

}  // namespace lumora::wire
