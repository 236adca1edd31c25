// Staff sign-in by password and by mailed code: one answer for every wrong
// way in, the lockout, and codes that never cross between staff and
// customers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin_fixture.hpp"

namespace lumora::testing {
namespace {

using shop::SignInProblem;

// Describes one refused sign-in: the address tried, and whether it is sent with the staff
// account's correct password.
struct WrongWayIn {
    std::string name;
    std::string email;
    bool right_password;  // the password of the staff account boss@example.com
};

void PrintTo(const WrongWayIn& c, std::ostream* os) { *os << c.name; }

// Runs each refused way in against the same three accounts and checks that all of them get one
// answer.
class AdminPasswordRefusals : public AdminTest, public ::testing::WithParamInterface<WrongWayIn> {};

TEST_P(AdminPasswordRefusals, LookLikeAWrongPassword) {
    const WrongWayIn& c = GetParam();
    // Sets up one live staff account, one disabled staff account, and a customer who shares the
    // live account's password.
    const std::string password = add_admin("boss@example.com");
    add_admin("gone@example.com");
    db([](store::Database& d) { shop::set_admin_disabled(d, "gone@example.com", true); });
    // A customer with a password of their own is still no staff member.
    give_password("shopper@example.com", password);

    // Every case gets BadCredentials, the same answer as a wrong password.
    const SignInResult result = by_password(c.email, c.right_password ? password : "not-it-at-all");
    EXPECT_EQ(problem_of(result), SignInProblem::BadCredentials);
    // No refusal writes a session row.
    const int sessions = db([](store::Database& d) {
        store::Statement count = d.prepare("SELECT COUNT(*) FROM admin_sessions");
        count.step();
        return static_cast<int>(count.column_int(0));
    });
    EXPECT_EQ(sessions, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, AdminPasswordRefusals,
                         ::testing::Values(WrongWayIn{"WrongPassword", "boss@example.com", false},
                                           WrongWayIn{"UnknownAddress", "nobody@example.com", true},
                                           WrongWayIn{"DisabledAccount", "gone@example.com", true},
                                           WrongWayIn{"CustomerAccount", "shopper@example.com",
                                                      true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AdminTest, TheRightPasswordOpensALiveSession) {
    const std::string password = add_admin("boss@example.com");
    const SignInResult result = by_password("boss@example.com", password);
    ASSERT_FALSE(problem_of(result).has_value());
    const shop::SignedIn& done = std::get<shop::SignedIn>(result);
    EXPECT_EQ(done.email, "boss@example.com");
    const std::optional<shop::Admin> admin = admin_of(done.token);
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ(admin->email, "boss@example.com");
    // Passwords are compared as typed.
    EXPECT_EQ(problem_of(by_password("boss@example.com", " " + password)),
              SignInProblem::BadCredentials);
}

TEST_F(AdminTest, FiveFailuresLockTheAddressForStaffOnly) {
    const std::string password = add_admin("boss@example.com");
    give_password("boss@example.com", "customer-password");
    // Failures come at one-second steps from kT0, and the unknown address collects the same count.
    for (int i = 0; i < shop::kMaxPasswordFailures; ++i) {
        EXPECT_EQ(problem_of(by_password("boss@example.com", "guess", kT0 + i * 1000)),
                  SignInProblem::BadCredentials);
        EXPECT_EQ(problem_of(by_password("ghost@example.com", "guess", kT0 + i * 1000)),
                  SignInProblem::BadCredentials);
    }
    const std::int64_t later = kT0 + 10'000;
    // Locked even with the right password; an unknown address looks the same.
    EXPECT_EQ(problem_of(by_password("boss@example.com", password, later)),
              SignInProblem::TooManyAttempts);
    EXPECT_EQ(problem_of(by_password("ghost@example.com", password, later)),
              SignInProblem::TooManyAttempts);
    // The same address signs in as a customer undisturbed.
    shop_.set_now(later);
    EXPECT_EQ(login("boss@example.com", "customer-password").code, "");
    // Once the first failure leaves the window, the password works again.
    EXPECT_FALSE(
        problem_of(by_password("boss@example.com", password, kT0 + shop::kPasswordFailureWindowMs))
            .has_value());
}

// Customer failures and staff failures are counted apart.
TEST_F(AdminTest, CustomerFailuresDoNotLockStaffOut) {
    const std::string password = add_admin("boss@example.com");
    give_password("boss@example.com", "customer-password");
    for (int i = 0; i < shop::kMaxPasswordFailures; ++i) {
        EXPECT_EQ(login("boss@example.com", "guess").code, "UNAUTHORIZED");
    }
    // Five customer failures lock the customer login, yet the staff password below still works.
    EXPECT_EQ(login("boss@example.com", "customer-password").code, "TOO_MANY_REQUESTS");
    EXPECT_FALSE(problem_of(by_password("boss@example.com", password)).has_value());
}

TEST_F(AdminTest, CodesGoOnlyToStaffButEveryAddressGetsTheSameAnswer) {
    add_admin("boss@example.com");
    // Tries both a staff address and an unknown one.
    for (const std::string email : {"boss@example.com", "nobody@example.com"}) {
        // A first request gets no refusal.
        EXPECT_FALSE(ask_code(email).has_value()) << email;
        const std::optional<shop::SignInRefusal> again = ask_code(email, kT0 + 30'000);
        ASSERT_TRUE(again.has_value()) << email;
        EXPECT_EQ(again->problem, SignInProblem::CodeSentRecently);
        // 30 s after the first request there are still 30 s left to wait.
        EXPECT_EQ(again->wait_ms, 30'000);
    }
    // Mail goes only to the staff address.
    EXPECT_EQ(mails_to("nobody@example.com"), 0);
    const auto mails =
        db([](store::Database& d) { return shop::recent_mail(d, "boss@example.com", 10); });
    ASSERT_EQ(mails.size(), 1U);
    // The mail's kind tells it apart from a customer's sign-in code.
    EXPECT_EQ(mails[0].mail.kind, "admin_code");

    // A wrong code is answered alike whether or not a code was mailed.
    const std::string code = mailed_code("boss@example.com");
    // other_code gives a code that differs from the mailed one.
    EXPECT_EQ(problem_of(by_code("boss@example.com", other_code(code))), SignInProblem::CodeWrong);
    EXPECT_EQ(problem_of(by_code("nobody@example.com", code)), SignInProblem::CodeWrong);
}

TEST_F(AdminTest, AMailedCodeSignsInOnce) {
    add_admin("boss@example.com");
    ASSERT_FALSE(ask_code("boss@example.com").has_value());
    const std::string code = mailed_code("boss@example.com");
    const SignInResult first = by_code("boss@example.com", code, kT0 + 1000);
    ASSERT_FALSE(problem_of(first).has_value());
    EXPECT_TRUE(admin_of(std::get<shop::SignedIn>(first).token, kT0 + 1000).has_value());
    // A used code answers CodeMissing, not CodeWrong, so a code signs in only once.
    EXPECT_EQ(problem_of(by_code("boss@example.com", code, kT0 + 2000)),
              SignInProblem::CodeMissing);
}

TEST_F(AdminTest, ACodeForADisabledAccountOpensNothing) {
    add_admin("boss@example.com");
    ASSERT_FALSE(ask_code("boss@example.com").has_value());
    const std::string code = mailed_code("boss@example.com");
    // The account is disabled after the code was mailed.
    db([](store::Database& d) { shop::set_admin_disabled(d, "boss@example.com", true); });
    // The code mailed before disabling no longer signs anyone in.
    EXPECT_EQ(problem_of(by_code("boss@example.com", code)), SignInProblem::CodeMissing);
}

TEST_F(AdminTest, ACustomerSignInCodeCannotSignStaffIn) {
    add_admin("boss@example.com");
    // Requests a customer sign-in code for the same address through the customer procedure.
    shop_.call("account.requestLoginCode", input_object({{"email", wire::Value("boss@example.com")},
                                                         {"locale", wire::Value("zh")}}));
    const std::string code = mailed_code("boss@example.com");
    // No staff code exists for the address, so the staff check answers CodeMissing.
    EXPECT_EQ(problem_of(by_code("boss@example.com", code)), SignInProblem::CodeMissing);
    // The customer code itself is untouched and still signs the customer in.
    EXPECT_EQ(shop_
                  .refusal("account.verifyLoginCode",
                           input_object({{"email", wire::Value("boss@example.com")},
                                         {"code", wire::Value(code)}}))
                  .code,
              "");
}

TEST_F(AdminTest, AStaffCodeCannotSignACustomerIn) {
    add_admin("boss@example.com");
    ASSERT_FALSE(ask_code("boss@example.com").has_value());
    const std::string code = mailed_code("boss@example.com");
    // The customer check refuses the staff code as a bad request.
    EXPECT_EQ(shop_
                  .refusal("account.verifyLoginCode",
                           input_object({{"email", wire::Value("boss@example.com")},
                                         {"code", wire::Value(code)}}))
                  .code,
              "BAD_REQUEST");
    // The refused customer check creates no customer account.
    EXPECT_FALSE(db([](store::Database& d) {
                     return shop::find_customer_by_email(d, "boss@example.com");
                 }).has_value());
    // The staff code is left intact and still signs staff in afterwards.
    EXPECT_FALSE(problem_of(by_code("boss@example.com", code)).has_value());
}

TEST_F(AdminTest, ANewPasswordEndsTheAccountsSessions) {
    const std::string first = add_admin("boss@example.com");
    const std::string token = token_for("boss@example.com", first);
    // Adding the same address again gives a new password.
    const std::string second = add_admin("boss@example.com");
    EXPECT_NE(second, first);
    // The new password ends every existing session, and the old password is refused.
    EXPECT_FALSE(admin_of(token).has_value());
    EXPECT_EQ(problem_of(by_password("boss@example.com", first)), SignInProblem::BadCredentials);
    EXPECT_FALSE(problem_of(by_password("boss@example.com", second)).has_value());
}

}  // namespace
}  // namespace lumora::testing
