// Passwords: how they are kept, the rules for new ones, signing in with
// one, changing and resetting it, and the sessions that survive.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sign_in_fixture.hpp"
#include "util/text.hpp"

namespace lumora::testing {
namespace {

TEST(SignInPasswords, HashRoundTripsWithAFreshSaltEachTime) {
    const std::string stored = shop::hash_password("correct horse");
    EXPECT_TRUE(
        std::regex_match(stored, std::regex(R"(scrypt\$16384\$8\$1\$[0-9a-f]{32}\$[0-9a-f]{64})")))
        << stored;
    EXPECT_TRUE(shop::verify_password("correct horse", stored));
    EXPECT_FALSE(shop::verify_password("correct horsE", stored));
    EXPECT_FALSE(shop::verify_password("", stored));
    EXPECT_NE(shop::hash_password("correct horse"), stored);

    std::string tampered = stored;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(shop::verify_password("correct horse", tampered));
    for (const std::string& malformed :
         {std::string(), std::string("scrypt$"), std::string("correct horse"),
          "bcrypt" + stored.substr(6),
          std::regex_replace(stored, std::regex(R"(\$16384\$)"), "$16383$"),
          std::regex_replace(stored, std::regex(R"(\$16384\$)"), "$1073741824$")}) {
        EXPECT_FALSE(shop::verify_password("correct horse", malformed)) << malformed;
    }
}

TEST(SignInPasswords, TheCostWrittenBesideTheKeyIsTheOneUsed) {
    // A password stored with other parameters (as an older or newer build
    // might) still checks out.
    const std::vector<unsigned char> salt{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    std::vector<unsigned char> key(32);
    ASSERT_EQ(EVP_PBE_scrypt("old password", 12, salt.data(), salt.size(), 1024, 4, 2, 0,
                             key.data(), key.size()),
              1);
    const std::string stored = "scrypt$1024$4$2$" + util::hex_lower(salt.data(), salt.size()) +
                               "$" + util::hex_lower(key.data(), key.size());
    EXPECT_TRUE(shop::verify_password("old password", stored));
    EXPECT_FALSE(shop::verify_password("old passwort", stored));
}

TEST(SignInPasswords, RulesCountCharactersAndCapBytes) {
    using shop::PasswordRuleProblem;
    const auto han = [](int n) {  // "密" is three bytes and one character
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += "密";
        }
        return text;
    };
    const std::vector<std::pair<std::string, std::optional<PasswordRuleProblem>>> cases{
        {"1234567", PasswordRuleProblem::TooShort},
        {"12345678", std::nullopt},
        {han(7), PasswordRuleProblem::TooShort},
        {han(8), std::nullopt},
        {std::string(128, 'a'), std::nullopt},
        {std::string(129, 'a'), PasswordRuleProblem::TooLong},
        {han(43), PasswordRuleProblem::TooLong},
    };
    for (const auto& [password, expected] : cases) {
        EXPECT_EQ(shop::check_password_rules(password), expected) << password;
    }
}

TEST_F(SignInTest, UnknownAddressesAndWrongPasswordsGetTheSameAnswer) {
    give_password("pat@example.com", "right-password");
    db([](store::Database& d) { shop::ensure_customer(d, "nopass@example.com", kT0); });

    const ShopHarness::Refusal wrong = login("pat@example.com", "wrong-password");
    EXPECT_EQ(wrong.code, "UNAUTHORIZED");
    EXPECT_EQ(wrong.message, "邮箱或密码错误");
    for (const auto& [email, password] :
         std::vector<std::pair<std::string, std::string>>{{"nobody@example.com", "right-password"},
                                                          {"nopass@example.com", "right-password"},
                                                          {"PAT@example.com", "x"}}) {
        const ShopHarness::Refusal refusal = login(email, password);
        EXPECT_EQ(refusal.code, wrong.code) << email;
        EXPECT_EQ(refusal.message, wrong.message) << email;
    }
    const wire::Value done = shop_.call(
        "account.loginWithPassword", input_object({{"email", wire::Value("Pat@Example.com")},
                                                   {"password", wire::Value("right-password")}}));
    EXPECT_EQ(done.find("email")->as_text(), "pat@example.com");
    EXPECT_EQ(me(done.find("token")->as_text()).code, "");
}

TEST_F(SignInTest, PasswordGuessingIsSlowedPerAddress) {
    give_password("pat@example.com", "right-password");
    for (int i = 0; i < shop::kMaxPasswordFailures; ++i) {
        shop_.set_now(kT0 + i * 1000);
        EXPECT_EQ(login("pat@example.com", "guess-" + std::to_string(i)).code, "UNAUTHORIZED");
        EXPECT_EQ(login("ghost@example.com", "guess-" + std::to_string(i)).code, "UNAUTHORIZED");
    }
    // Locked: even the right password waits, and an unknown address looks the same.
    const ShopHarness::Refusal locked = login("pat@example.com", "right-password");
    EXPECT_EQ(locked.code, "TOO_MANY_REQUESTS");
    EXPECT_EQ(locked.message, "密码尝试次数过多，请 5 分钟后再试");
    EXPECT_EQ(login("ghost@example.com", "x").message, locked.message);
    EXPECT_EQ(login("other@example.com", "x").code, "UNAUTHORIZED");

    shop_.set_now(kT0 + shop::kPasswordFailureWindowMs);  // the first failure has aged out
    EXPECT_EQ(login("pat@example.com", "right-password").code, "");
}

struct SetPasswordCase {
    std::string name;
    bool has_password;
    std::optional<std::string> current;
    std::string new_password;
    std::string expected;  // error code name, "" for success
};

void PrintTo(const SetPasswordCase& c, std::ostream* os) { *os << c.name; }

class SignInSetPassword : public SignInTest,
                          public ::testing::WithParamInterface<SetPasswordCase> {};

TEST_P(SignInSetPassword, NeedsTheCurrentPasswordOnlyWhenThereIsOne) {
    const SetPasswordCase& c = GetParam();
    const std::string token = sign_in_by_code("sam@example.com");
    if (c.has_password) {
        give_password("sam@example.com", "old-password");
    }
    std::vector<std::pair<std::string, wire::Value>> members{
        {"sessionToken", wire::Value(token)}, {"newPassword", wire::Value(c.new_password)}};
    if (c.current) {
        members.emplace_back("currentPassword", wire::Value(*c.current));
    }
    EXPECT_EQ(shop_.refusal("account.setPassword", input_object(members)).code, c.expected);
    shop_.set_now(kT0 + 1);
    const bool changed = c.expected.empty();
    EXPECT_EQ(login("sam@example.com", c.new_password).code, changed ? "" : "UNAUTHORIZED");
    if (c.has_password) {
        EXPECT_EQ(login("sam@example.com", "old-password").code, changed ? "UNAUTHORIZED" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignInSetPassword,
    ::testing::Values(
        SetPasswordCase{"FirstWithoutCurrent", false, std::nullopt, "new-password", ""},
        SetPasswordCase{"FirstIgnoresCurrent", false, "whatever", "new-password", ""},
        SetPasswordCase{"ChangeWithoutCurrent", true, std::nullopt, "new-password", "BAD_REQUEST"},
        SetPasswordCase{"ChangeWithEmptyCurrent", true, "", "new-password", "BAD_REQUEST"},
        SetPasswordCase{"ChangeWithWrongCurrent", true, "not-the-one", "new-password",
                        "BAD_REQUEST"},
        SetPasswordCase{"ChangeWithRightCurrent", true, "old-password", "new-password", ""},
        SetPasswordCase{"EightCharacters", false, std::nullopt, "8chars!!", ""},
        SetPasswordCase{"SevenCharacters", false, std::nullopt, "7chars!", "BAD_REQUEST"},
        SetPasswordCase{"TooLong", false, std::nullopt, std::string(129, 'p'), "BAD_REQUEST"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignInTest, ChangingThePasswordEndsTheOtherSessionsOnly) {
    const std::string laptop = sign_in_by_code("sam@example.com");
    shop_.set_now(kT0 + kMinute);
    const std::string phone = sign_in_by_code("sam@example.com");
    shop_.call("account.setPassword", input_object({{"sessionToken", wire::Value(phone)},
                                                    {"newPassword", wire::Value("new-password")}}));
    EXPECT_EQ(me(phone).code, "");
    EXPECT_EQ(me(laptop).code, "UNAUTHORIZED");
}

TEST_F(SignInTest, AResetEndsEverySessionAndSignsInAnew) {
    give_password("ria@example.com", "forgotten-password");
    const std::vector<std::string> before = db([](store::Database& d) {
        const auto customer = shop::find_customer_by_email(d, "ria@example.com");
        return std::vector<std::string>{shop::create_session(d, customer->id, kT0),
                                        shop::create_session(d, customer->id, kT0)};
    });
    shop_.call(
        "account.requestPasswordReset",
        input_object({{"email", wire::Value("ria@example.com")}, {"locale", wire::Value("ko")}}));
    const std::string code = mailed_code("ria@example.com");
    const auto reset = [&](const std::string& password) {
        return shop_.call("account.resetPassword",
                          input_object({{"email", wire::Value("ria@example.com")},
                                        {"code", wire::Value(code)},
                                        {"newPassword", wire::Value(password)}}));
    };
    // A password that breaks the rules costs no guess: the code still works after.
    EXPECT_THROW(reset("short"), rpc::Error);
    const wire::Value done = reset("remembered-password");

    EXPECT_EQ(me(done.find("token")->as_text()).code, "");
    for (const std::string& token : before) {
        EXPECT_EQ(me(token).code, "UNAUTHORIZED");
    }
    EXPECT_EQ(login("ria@example.com", "remembered-password").code, "");
    EXPECT_EQ(login("ria@example.com", "forgotten-password").code, "UNAUTHORIZED");
    EXPECT_THROW(reset("another-password"), rpc::Error);  // the code is spent
}

}  // namespace
}  // namespace lumora::testing
