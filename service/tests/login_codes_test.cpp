// Mailed one-time codes: their life, their limits, and signing in with one.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "shop/mail_texts.hpp"
#include "sign_in_fixture.hpp"

namespace lumora::testing {
namespace {

using shop::CodeCheck;
using shop::CodePurpose;

// By default a case issues a sign-in code, makes no wrong guesses, tries the right code once at
// kT0, and expects Accepted.
struct CodeCase {
    std::string name;
    CodePurpose issued_as = CodePurpose::Login;
    int wrong_guesses = 0;
    std::int64_t tried_after_ms = 0;
    CodePurpose tried_as = CodePurpose::Login;
    int tries = 1;  // the right code, this many times; the last answer counts
    CodeCheck expected = CodeCheck::Accepted;
};

// gtest prints parameters through this, so failures show the case name.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class SignInCodes : public SignInTest, public ::testing::WithParamInterface<CodeCase> {};

// Each wrong guess is refused as Wrong until the count reaches kMaxCodeAttempts, and from then on
// as Exhausted. The right code is then tried c.tries times, and only the last answer is checked.
TEST_P(SignInCodes, AreShortLivedSingleUseAndGuardedAgainstGuessing) {
    const CodeCase& c = GetParam();
    const std::string code = issue("ann@example.com", c.issued_as);
    ASSERT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;
    for (int guess = 1; guess <= c.wrong_guesses; ++guess) {
        EXPECT_EQ(check("ann@example.com", c.issued_as, other_code(code)),
                  guess < shop::kMaxCodeAttempts ? CodeCheck::Wrong : CodeCheck::Exhausted)
            << "guess " << guess;
    }
    CodeCheck last = CodeCheck::Missing;
    for (int i = 0; i < c.tries; ++i) {
        last = check("ann@example.com", c.tried_as, code, kT0 + c.tried_after_ms);
    }
    EXPECT_EQ(last, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignInCodes,
    ::testing::Values(
        CodeCase{.name = "Fresh"},
        CodeCase{.name = "LastMillisecond", .tried_after_ms = shop::kCodeLifetimeMs - 1},
        CodeCase{.name = "Expired",
                 .tried_after_ms = shop::kCodeLifetimeMs,
                 .expected = CodeCheck::Missing},
        CodeCase{.name = "UsedTwice", .tries = 2, .expected = CodeCheck::Missing},
        CodeCase{.name = "FourWrongGuessesLeaveOne", .wrong_guesses = 4},
        CodeCase{
            .name = "FiveWrongGuessesEndIt", .wrong_guesses = 5, .expected = CodeCheck::Exhausted},
        CodeCase{.name = "SignInCodeCannotReset",
                 .tried_as = CodePurpose::Reset,
                 .expected = CodeCheck::Missing},
        CodeCase{.name = "ResetCodeCannotSignIn",
                 .issued_as = CodePurpose::Reset,
                 .expected = CodeCheck::Missing}),
    [](const auto& info) { return info.param.name; });

// A second code asked for after the first (ann@example.com, sign-in, kT0).
struct ResendCase {
    // after_ms is counted from kT0, when the first code was issued.
    std::string name;
    std::int64_t after_ms;
    std::string email;
    CodePurpose purpose;
    std::int64_t expected_wait_ms;  // 0: a new code is issued
};

void PrintTo(const ResendCase& c, std::ostream* os) { *os << c.name; }

class SignInResends : public SignInTest, public ::testing::WithParamInterface<ResendCase> {};

// The first code is issued at kT0. The second is asked for at kT0 + after_ms, and the expected
// wait is whatever remains of the minute.
TEST_P(SignInResends, AreAllowedOnceAMinutePerAddress) {
    const ResendCase& c = GetParam();
    issue("ann@example.com", CodePurpose::Login);
    const auto second = db([&](store::Database& d) {
        return shop::issue_code(d, c.email, c.purpose, kT0 + c.after_ms);
    });
    if (c.expected_wait_ms == 0) {
        EXPECT_TRUE(std::holds_alternative<std::string>(second));
    } else {
        ASSERT_TRUE(std::holds_alternative<shop::ResendTooSoon>(second));
        EXPECT_EQ(std::get<shop::ResendTooSoon>(second).wait_ms, c.expected_wait_ms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignInResends,
    ::testing::Values(
        ResendCase{"OneMillisecondEarly", 59'999, "ann@example.com", CodePurpose::Login, 1},
        ResendCase{"AfterAMinute", 60'000, "ann@example.com", CodePurpose::Login, 0},
        ResendCase{"OtherPurposeSameAddress", 30'000, "ann@example.com", CodePurpose::Reset,
                   30'000},
        ResendCase{"SameAddressOtherCase", 1'000, "ANN@example.com", CodePurpose::Login, 59'000},
        ResendCase{"OtherAddress", 0, "bo@example.com", CodePurpose::Login, 0}),
    [](const auto& info) { return info.param.name; });

// The second code is issued a minute later, when resending is allowed again. The first code then
// checks as Wrong, not Missing.
TEST_F(SignInTest, ANewCodeRetiresTheOldOneAndOnlyItsDigestIsKept) {
    const std::string first = issue("ann@example.com", CodePurpose::Login);
    const std::string second = issue("ann@example.com", CodePurpose::Login, kT0 + kMinute);
    if (first != second) {  // one chance in a million that both are the same
        EXPECT_EQ(check("ann@example.com", CodePurpose::Login, first, kT0 + kMinute),
                  CodeCheck::Wrong);
    }
    EXPECT_EQ(check("ann@example.com", CodePurpose::Login, second, kT0 + kMinute),
              CodeCheck::Accepted);
    // Two rows are kept, one per code. Neither its salt nor its digest contains the plaintext
    // code, and the digest is 64 lowercase hex digits.
    db([&](store::Database& d) {
        store::Statement rows = d.prepare("SELECT code_salt, code_sha256 FROM login_codes");
        int count = 0;
        while (rows.step()) {
            ++count;
            for (int column = 0; column < 2; ++column) {
                EXPECT_EQ(rows.column_text(column).find(second), std::string::npos);
            }
            EXPECT_TRUE(std::regex_match(rows.column_text(1), std::regex("[0-9a-f]{64}")));
        }
        EXPECT_EQ(count, 2);
    });
}

// The address is trimmed and lower-cased before use, and exactly one login_code mail goes out with
// the English subject.
TEST_F(SignInTest, ACodeSignsInAndCreatesAVerifiedCustomer) {
    const wire::Value sent = shop_.call("account.requestLoginCode",
                                        input_object({{"email", wire::Value("  Ann@Example.COM ")},
                                                      {"locale", wire::Value("en")}}));
    EXPECT_EQ(sent.find("email")->as_text(), "ann@example.com");
    const auto mails =
        db([](store::Database& d) { return shop::recent_mail(d, "ann@example.com", 5); });
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].mail.subject, "Vantry sign-in code");
    EXPECT_EQ(mails[0].mail.kind, "login_code");

    // Verifying the mailed code signs in and creates the customer. The account is verified and has
    // no password set.
    const wire::Value done =
        shop_.call("account.verifyLoginCode",
                   input_object({{"email", wire::Value("ann@example.com")},
                                 {"code", wire::Value(mailed_code("ann@example.com"))}}));
    EXPECT_EQ(done.find("email")->as_text(), "ann@example.com");
    const wire::Value account = shop_.call(
        "account.me", input_object({{"sessionToken", wire::Value(done.find("token")->as_text())}}));
    EXPECT_TRUE(account.find("emailVerified")->as_bool());
    EXPECT_FALSE(account.find("hasPassword")->as_bool());
}

TEST_F(SignInTest, CodeRefusalsCarryFittingCodes) {
    const auto ask = [&] {
        return shop_.refusal("account.requestLoginCode",
                             input_object({{"email", wire::Value("cy@example.com")}}));
    };
    const auto verify = [&](const std::string& code) {
        return shop_.refusal(
            "account.verifyLoginCode",
            input_object({{"email", wire::Value("cy@example.com")}, {"code", wire::Value(code)}}));
    };
    // No code has been asked for yet, so any code is BAD_REQUEST. The first request succeeds with
    // an empty refusal code. An immediate second request is refused and names the 60-second wait.
    EXPECT_EQ(verify("123456").code, "BAD_REQUEST");  // nothing sent yet
    EXPECT_EQ(ask().code, "");
    const ShopHarness::Refusal again = ask();
    EXPECT_EQ(again.code, "TOO_MANY_REQUESTS");
    EXPECT_EQ(again.message, "验证码发送过于频繁，请 60 秒后再试");

    const std::string wrong = other_code(mailed_code("cy@example.com"));
    // Wrong guesses below the limit get the wrong-code message. The guess that reaches the limit,
    // and every guess after it including the mailed code, is TOO_MANY_REQUESTS.
    for (int guess = 1; guess < shop::kMaxCodeAttempts; ++guess) {
        EXPECT_EQ(verify(wrong).message, "验证码错误，请重新输入");
    }
    EXPECT_EQ(verify(wrong).code, "TOO_MANY_REQUESTS");
    EXPECT_EQ(verify(mailed_code("cy@example.com")).code, "TOO_MANY_REQUESTS");
    // An address with no @ is refused as BAD_REQUEST.
    EXPECT_EQ(
        shop_.refusal("account.requestLoginCode", input_object({{"email", wire::Value("no-at")}}))
            .code,
        "BAD_REQUEST");
}

TEST(SignInMail, IsWrittenInTheAskedLanguage) {
    // "fr" has no subject of its own and gets the zh subject.
    const std::vector<std::pair<std::string, std::string>> subjects{
        {"zh", "万特利 登录验证码"},
        {"en", "Vantry sign-in code"},
        {"ja", "ヴァントリー ログイン認証コード"},
        {"ko", "반트리 로그인 인증 코드"},
        {"fr", "万特利 登录验证码"}};
    // Each mail's body must contain the code, and reset and sign-in mails have different subjects.
    for (const auto& [locale, subject] : subjects) {
        const shop::Mail mail = shop::code_mail("a@b.co", "042917", CodePurpose::Login, locale);
        EXPECT_EQ(mail.subject, subject) << locale;
        EXPECT_NE(mail.body.find("042917"), std::string::npos) << locale;
    }
    EXPECT_NE(shop::code_mail("a@b.co", "1", CodePurpose::Reset, "en").subject,
              shop::code_mail("a@b.co", "1", CodePurpose::Login, "en").subject);
}

}  // namespace
}  // namespace lumora::testing
