// The seal: its byte layout (checked with OpenSSL directly, not through
// open_text), that every altered byte is caught, and the hexadecimal rules.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/gcm.hpp"
#include "wire/seal.hpp"

namespace {

using lumora::wire::FormatError;
using lumora::wire::Key;
using lumora::wire::open_text;
using lumora::wire::open_value;
using lumora::wire::parse_key;
using lumora::wire::seal_text;
using lumora::wire::seal_value;
using lumora::wire::Value;

// Every seal test uses this one key; AnotherKeyFailsTheTag seals with a copy whose last bit is
// flipped.
const Key kKey = parse_key("366cb921c6afabb497064d287f72b4e184e73eca2f99dde60e4b8bb661ea86a3");

// Takes the text two digits at a time, so a lone final digit is skipped. Callers pass even-length
// text such as a seal or a fixed vector.
std::vector<std::uint8_t> from_hex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Writes lower-case digits, high nibble first, so 0xA5 becomes "a5". That matches the seal's own
// output, so `to_hex(sealed)` can be compared as text.
std::string to_hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (auto b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 0xF];
    }
    return s;
}

// Returns "" when f throws nothing, so callers can tell "no error" from any message. Exceptions
// other than FormatError are not caught and fail the test.
template <class F>
std::string format_error_of(F&& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// rfind at position 0 checks only for a leading "GCM". Only failures that reach the cipher carry
// that prefix.
bool mentions_gcm(const std::string& message) { return message.rfind("GCM", 0) == 0; }

// The upper-case key mixes cases in its last bytes. Byte 10 comes from the eleventh pair,
// "aa"/"AA", so both keys give 0xAA there.
TEST(Key, ParsesEitherCase) {
    const Key lower = parse_key("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const Key upper = parse_key("00112233445566778899AABBCCDDEEFF00112233445566778899aaBBccDDeeFF");
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower[0], 0x00);
    EXPECT_EQ(lower[10], 0xAA);
    EXPECT_EQ(lower[31], 0xFF);
}

// Covers 63 and 65 digits, empty text, a non-hex 'g' in the last place and a leading space in
// place of a digit.
TEST(Key, RejectsWrongLengthOrDigits) {
    const std::string good(64, 'a');
    for (const std::string& bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(),
                                   good.substr(0, 63) + "g", " " + good.substr(1)}) {
        EXPECT_THROW(parse_key(bad), std::invalid_argument) << bad;
    }
}

// The original GCM test case with a 60-byte IV (AES-256): OpenSSL must derive
// the pre-counter block by GHASH, as the seal's 24-byte nonce needs.
TEST(Gcm, LongIvStandardVector) {
    const auto key_bytes =
        from_hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    std::array<std::uint8_t, 32> key{};
    std::copy(key_bytes.begin(), key_bytes.end(), key.begin());
    const auto iv = from_hex(
        "9313225df88406e555909c5aff5269aa6a7a9538534f7da1e4c303d2a318a728c3c0c95156809539fcf0e242"
        "9a6b525416aedbf5a0de6a57a637b39b");
    const auto plain = from_hex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24"
        "49a6b525b16aedf5aa0de657ba637b39");
    const auto aad = from_hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const std::string expected =
        "5a8def2f0c9e53f1f75d7853659e2a20eeb2b22aafde6419a058ab4f6f746bf40fc0c3b780f244452da3ebf1"
        "c5d82cdea2418997200ef82e44ae7e3f"
        "a44a8266ee1c8eb0c8b5d4cf5ae9f19a";
    ASSERT_EQ(iv.size(), 60u);

    // The result is the ciphertext followed by the 16-byte tag: the first 120 expected digits are
    // 60 bytes of ciphertext, the last 32 digits the tag.
    const auto sealed = lumora::wire::detail::gcm_encrypt(key, iv, aad, plain);
    EXPECT_EQ(to_hex(sealed), expected);
    EXPECT_EQ(lumora::wire::detail::gcm_decrypt(key, iv, aad, sealed), plain);

    // Changing either the tag (its last byte) or the additional data must make decryption throw a
    // GCM-prefixed FormatError rather than return bytes.
    auto bad_tag = sealed;
    bad_tag.back() ^= 1;
    EXPECT_TRUE(mentions_gcm(
        format_error_of([&] { lumora::wire::detail::gcm_decrypt(key, iv, aad, bad_tag); })));
    auto other_aad = aad;
    other_aad[0] ^= 1;
    EXPECT_TRUE(mentions_gcm(
        format_error_of([&] { lumora::wire::detail::gcm_decrypt(key, iv, other_aad, sealed); })));
}

TEST(Seal, LayoutIsDigestCiphertextTagNonce) {
    const std::string text = R"({"json":1})";
    const std::string sealed = seal_text(text, kKey);
    // 2 × (10 + 32 digest + 16 prefix + 16 suffix + 16 tag + 24 nonce).
    ASSERT_EQ(sealed.size(), 228u);
    // Only lower-case digits may appear; upper case is accepted only when opening (see
    // UpperCaseHexOpens).
    for (char c : sealed) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << c;
    }
    const auto bytes = from_hex(sealed);

    // The first 32 bytes are the SHA-256 of the plain text itself and lie outside the encrypted
    // part.
    std::uint8_t digest[32];
    unsigned int digest_len = 0;
    ASSERT_EQ(EVP_Digest(text.data(), text.size(), digest, &digest_len, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 32),
              std::vector<std::uint8_t>(digest, digest + 32));

    // Decrypt with OpenSSL by hand: nonce is the last 24 bytes, the tag the
    // 16 before it, no additional data.
    const std::vector<std::uint8_t> nonce(bytes.end() - 24, bytes.end());
    std::vector<std::uint8_t> tag(bytes.end() - 40, bytes.end() - 24);
    const std::vector<std::uint8_t> cipher(bytes.begin() + 32, bytes.end() - 40);
    // The encrypted part is 16 bytes of prefix, the text and 16 bytes of suffix: 42 bytes for this
    // 10-byte text.
    ASSERT_EQ(cipher.size(), 16 + text.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<std::uint8_t> plain(cipher.size());
    int len = 0;
    int final_len = 0;
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), 1);
    // The 24-byte IV length has to be set between the cipher-only init and the key-and-nonce init.
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 24, nullptr), 1);
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, nullptr, nullptr, kKey.data(), nonce.data()), 1);
    ASSERT_EQ(
        EVP_DecryptUpdate(ctx, plain.data(), &len, cipher.data(), static_cast<int>(cipher.size())),
        1);
    // The tag is supplied after the data and before EVP_DecryptFinal_ex, which is where it is
    // checked.
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()), 1);
    EXPECT_EQ(EVP_DecryptFinal_ex(ctx, plain.data() + len, &final_len), 1);
    EVP_CIPHER_CTX_free(ctx);
    // The prefix and suffix are dropped; only the middle must equal the sealed text.
    EXPECT_EQ(std::string(plain.begin() + 16, plain.end() - 16), text);
}

// This gives the same 228 characters as the 10-character text above, so seal_value(Value(1)) must
// serialise to 10 bytes of text.
TEST(Seal, SealOfOneHas228Characters) { EXPECT_EQ(seal_value(Value(1), kKey).size(), 228u); }

TEST(Seal, EverySealIsFreshAndOpens) {
    const std::string text = R"({"json":{"a":null},"meta":{"values":{"a":["undefined"]}}})";
    const std::string first = seal_text(text, kKey);
    const std::string second = seal_text(text, kKey);
    EXPECT_NE(first, second);
    // Fresh nonce, prefix and suffix: only the digest is the same.
    EXPECT_EQ(first.substr(0, 64), second.substr(0, 64));
    // The last 48 digits are the 24-byte nonce.
    EXPECT_NE(first.substr(first.size() - 48), second.substr(second.size() - 48));
    EXPECT_EQ(open_text(first, kKey), text);
    EXPECT_EQ(open_text(second, kKey), text);
}

TEST(Seal, EmptyAndLargeTextsOpen) {
    for (const std::string& text : {std::string(), std::string(3'000'000, 'x')}) {
        const std::string sealed = seal_text(text, kKey);
        // 104 bytes = 32 digest + 16 prefix + 16 suffix + 16 tag + 24 nonce. So the empty text
        // gives 208 characters and 3,000,000 bytes give 6,000,208.
        EXPECT_EQ(sealed.size(), 2 * (text.size() + 104));
        EXPECT_EQ(open_text(sealed, kKey), text);
    }
}

// Both the lowest and the highest bit of every byte are flipped. Bytes 0 to 31 are the digest:
// decryption still succeeds, and the failure comes from comparing the digest. Every later byte
// breaks the GCM check.
TEST(Seal, AnyChangedByteFails) {
    const std::string sealed = seal_value(Value(1), kKey);
    const std::size_t bytes = sealed.size() / 2;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes; ++i) {
        for (unsigned flip : {0x01u, 0x80u}) {
            std::string changed = sealed;
            // The pair is decoded, flipped and written back in lower case, so each changed string
            // stays valid hexadecimal of the same length.
            const unsigned value =
                static_cast<unsigned>(std::stoul(sealed.substr(2 * i, 2), nullptr, 16)) ^ flip;
            changed[2 * i] = kDigits[value >> 4];
            changed[2 * i + 1] = kDigits[value & 0xF];
            const std::string message = format_error_of([&] { open_text(changed, kKey); });
            if (i < 32) {
                EXPECT_EQ(message, "Hash check failed") << "byte " << i;
            } else {
                EXPECT_TRUE(mentions_gcm(message)) << "byte " << i << ": " << message;
            }
        }
    }
}

// The text includes a multi-byte UTF-8 character, and the whole seal is upper-cased before
// opening.
TEST(Seal, UpperCaseHexOpens) {
    const std::string text = R"({"json":"万"})";
    std::string sealed = seal_text(text, kKey);
    for (char& c : sealed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(open_text(sealed, kKey), text);
}

TEST(Seal, AnotherKeyFailsTheTag) {
    Key other = kKey;
    other[31] ^= 0x01;
    const std::string sealed = seal_text(R"({"json":1})", other);
    EXPECT_TRUE(mentions_gcm(format_error_of([&] { open_text(sealed, kKey); })));
}

// The first four cases fail while decoding hexadecimal. The last three decode but fail in the
// cipher. 71 bytes is one short of the 72 that digest, tag and nonce need. Digest plus the final
// 40 bytes (tag and nonce) makes 72 bytes with no ciphertext.
TEST(Seal, HexadecimalAndLengthFailures) {
    const std::string sealed = seal_text(R"({"json":1})", kKey);
    struct Bad {
        std::string text;
        bool gcm;  // a GCM failure rather than a hexadecimal one
    };
    const Bad cases[] = {
        {sealed.substr(1), false},         // odd length
        {"zz" + sealed.substr(2), false},  // not a digit
        {sealed.substr(0, 100) + " " + sealed.substr(101), false},
        {sealed.substr(0, 100) + "\xC3\xA9" + sealed.substr(102), false},
        {std::string(), true},             // nothing at all
        {std::string(2 * 71, 'a'), true},  // one byte short of digest, tag and nonce
        {sealed.substr(0, 64) + sealed.substr(sealed.size() - 80), true},  // tag without ciphertext
    };
    for (const auto& c : cases) {
        const std::string message = format_error_of([&] { open_text(c.text, kKey); });
        ASSERT_FALSE(message.empty()) << c.text;
        if (c.gcm) {
            EXPECT_TRUE(mentions_gcm(message)) << message;
        } else {
            EXPECT_NE(message.find("hexadecimal"), std::string::npos) << message;
        }
    }
}

// The object holds itself, so both graphs are released explicitly after the comparison.
TEST(Seal, ValuesRoundTripThroughTheSeal) {
    Value v = Value::object({{"when", Value::date(0)}, {"big", Value::bigint("-5")}});
    v.set_member("self", v);
    Value back = open_value(seal_value(v, kKey), kKey);
    EXPECT_TRUE(same_graph(v, back));
    lumora::wire::release_graph(v);
    lumora::wire::release_graph(back);
}

// Opening removes a leading byte-order mark before reading, whereas deserialize on its own refuses
// text that starts with one.
TEST(Seal, OpeningDropsAByteOrderMarkAsTextDecoderDoes) {
    const std::string sealed = seal_text("\xEF\xBB\xBF{\"json\":2}", kKey);
    EXPECT_TRUE(same_graph(open_value(sealed, kKey), Value(2)));
}

// Both texts seal and open correctly. The FormatError comes from reading: the first is not JSON,
// the second names an unknown transformation.
TEST(Seal, SealedGarbageFailsAsFormatError) {
    for (const std::string& text :
         {std::string("not json"), std::string("{\"json\":1,\"meta\":{\"values\":[\"x\"]}}")}) {
        EXPECT_THROW(open_value(seal_text(text, kKey), kKey), FormatError) << text;
    }
}

}  // namespace
