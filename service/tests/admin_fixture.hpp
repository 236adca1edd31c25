// The staff sign-in tests' shop: the customer sign-in fixture (whose codes
// and sessions staff must never share) plus staff accounts and their
// sign-in steps at a time the test chooses.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "shop/admin_accounts.hpp"
#include "shop/admin_sessions.hpp"
#include "shop/admin_sign_in.hpp"
#include "sign_in_fixture.hpp"

namespace lumora::testing {

using SignInResult = std::variant<shop::SignedIn, shop::SignInRefusal>;

// The problem of a refused sign-in; nothing when it succeeded.
inline std::optional<shop::SignInProblem> problem_of(const SignInResult& result) {
    if (const auto* refusal = std::get_if<shop::SignInRefusal>(&result)) {
        return refusal->problem;
    }
    return std::nullopt;
}

class AdminTest : public SignInTest {
protected:
    // A staff account; answers the password it was given.
    std::string add_admin(const std::string& email) {
        return db([&](store::Database& d) { return shop::set_up_admin(d, email, kT0).password; });
    }

    SignInResult by_password(const std::string& email, const std::string& password,
                             std::int64_t at = kT0) {
        return db([&](store::Database& d) {
            return shop::admin_sign_in_with_password(d, email, password, at);
        });
    }

    SignInResult by_code(const std::string& email, const std::string& code, std::int64_t at = kT0) {
        return db(
            [&](store::Database& d) { return shop::admin_sign_in_with_code(d, email, code, at); });
    }

    std::optional<shop::SignInRefusal> ask_code(const std::string& email, std::int64_t at = kT0) {
        return db([&](store::Database& d) { return shop::request_admin_code(d, email, "zh", at); });
    }

    // A live staff token for the account, signed in by password at `at`.
    std::string token_for(const std::string& email, const std::string& password,
                          std::int64_t at = kT0) {
        const SignInResult result = by_password(email, password, at);
        EXPECT_FALSE(problem_of(result).has_value()) << email;
        return std::holds_alternative<shop::SignedIn>(result)
                   ? std::get<shop::SignedIn>(result).token
                   : std::string();
    }

    std::optional<shop::Admin> admin_of(const std::string& token, std::int64_t at = kT0) {
        return db([&](store::Database& d) { return shop::admin_for_token(d, token, at); });
    }

    int mails_to(const std::string& email) {
        return static_cast<int>(
            db([&](store::Database& d) { return shop::recent_mail(d, email, 100); }).size());
    }
};

}  // namespace lumora::testing
