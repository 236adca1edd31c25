// Which settings count as secrets, and how they are shown instead.
#include "shop/secret_masking.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace lumora::shop {
namespace {

struct KeyCase {
    const char* key;
    bool secret;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key; }

class SecretKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SecretKeys, FollowTheNamingRule) {
    EXPECT_EQ(is_secret_key(GetParam().key), GetParam().secret) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SecretKeys,
    ::testing::Values(KeyCase{"api_key", true}, KeyCase{"resend_api_key", true},
                      KeyCase{"github_token", true}, KeyCase{"xunhu_pay_secret", true},
                      KeyCase{"smtp_password", true}, KeyCase{"SMTP_PASSWORD", true},
                      KeyCase{"telegram_bot_token", true}, KeyCase{"lark_encrypt_key", true},
                      KeyCase{"resendApiKey", true}, KeyCase{"llm:deepseek:apiKey", true},
                      KeyCase{"tron_private_key", true},
                      KeyCase{"collection_wallet_privatekey", true},
                      KeyCase{"wallet_mnemonic", true}, KeyCase{"hd_seed_phrase", true},
                      KeyCase{"testnet_seedwords", true}, KeyCase{"accs_login_pwd", true},
                      KeyCase{" nowpayments_ipn_secret ", true},
                      // A word only counts whole: these merely contain the letters.
                      KeyCase{"keyboard_layout", false}, KeyCase{"monkey_mode", false},
                      KeyCase{"tokenizer_model", false}, KeyCase{"secretary_email", false},
                      KeyCase{"support_telegram", false}, KeyCase{"lark_app_id", false},
                      KeyCase{"proxy_pool", false}, KeyCase{"collection_wallet_address", false},
                      KeyCase{"audit_mode", false}, KeyCase{"", false}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.key)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name + (info.param.secret ? "_secret" : "_plain") + std::to_string(info.index);
    });

TEST(SecretMasking, MaskedValuesAreBlankOrOnlyMaskCharacters) {
    for (const char* masked : {"", "   ", "••••", " •••• ", "********"}) {
        EXPECT_TRUE(is_masked_value(masked)) << masked;
    }
    for (const char* typed : {"a", "••••x", "*1*", "new-secret"}) {
        EXPECT_FALSE(is_masked_value(typed)) << typed;
    }
}

TEST(SecretMasking, TailShowsFourCharactersOfALongSecretOnly) {
    EXPECT_EQ(secret_tail("sk-0123456789abcd"), "abcd");
    EXPECT_EQ(secret_tail("密钥密钥密钥密钥尾巴四字"), "尾巴四字");
    EXPECT_EQ(secret_tail("short12"), std::string(kSecretMask));
}

TEST(SecretMasking, UrlPasswordsAreMaskedAndOnlyThey) {
    EXPECT_EQ(mask_url_passwords("http://alice:s3cret@proxy.example:8080"),
              "http://alice:••••@proxy.example:8080");
    EXPECT_EQ(mask_url_passwords("a socks5://u:p@h:1, http://h:2 and https://user@h:3/x"),
              "a socks5://u:••••@h:1, http://h:2 and https://user@h:3/x");
}

struct RestoreCase {
    const char* name;
    const char* incoming;
    const char* stored;
    std::optional<std::string> expected;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreUrlPasswords : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreUrlPasswords, PutsBackOnlyTheSameAddressesPassword) {
    EXPECT_EQ(restore_url_passwords(GetParam().incoming, GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreUrlPasswords,
    ::testing::Values(
        RestoreCase{"Masked", "http://a:••••@h:1", "http://a:pw1@h:1", "http://a:pw1@h:1"},
        RestoreCase{"SchemeAndHostIgnoreCase", "HTTP://a:••••@H:1", "http://a:pw1@h:1",
                    "HTTP://a:pw1@H:1"},
        RestoreCase{"PicksItsOwnAmongMany", "socks5://b:••••@g:2",
                    "http://a:pw1@h:1\nsocks5://b:pw2@g:2", "socks5://b:pw2@g:2"},
        RestoreCase{"NewPasswordWins", "http://a:changed@h:1", "http://a:pw1@h:1",
                    "http://a:changed@h:1"},
        RestoreCase{"OtherUserGetsNothing", "http://b:••••@h:1", "http://a:pw1@h:1", std::nullopt},
        RestoreCase{"OtherPortGetsNothing", "http://a:••••@h:2", "http://a:pw1@h:1", std::nullopt},
        RestoreCase{"NothingStored", "http://a:••••@h:1", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::shop
