// The sign-in tests' shop: a store with the account procedures, a clock the
// test moves, and ways to read the mailed codes.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <variant>

#include "shop/customers.hpp"
#include "shop/login_codes.hpp"
#include "shop/mail.hpp"
#include "shop/passwords.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {

// A code of the same length that is certainly not `code`.
inline std::string other_code(std::string code) {
    code[0] = static_cast<char>('0' + (code[0] - '0' + 1) % 10);
    return code;
}

class SignInTest : public ::testing::Test {
protected:
    template <class F>
    auto db(F&& f) {
        return shop_.store().with(std::forward<F>(f));
    }

    std::string issue(const std::string& email, shop::CodePurpose purpose, std::int64_t at = kT0) {
        const auto issued =
            db([&](store::Database& d) { return shop::issue_code(d, email, purpose, at); });
        EXPECT_TRUE(std::holds_alternative<std::string>(issued));
        return std::get<std::string>(issued);
    }

    shop::CodeCheck check(const std::string& email, shop::CodePurpose purpose,
                          const std::string& code, std::int64_t at = kT0) {
        return db(
            [&](store::Database& d) { return shop::check_code(d, email, purpose, code, at); });
    }

    // The code in the newest mail to the address.
    std::string mailed_code(const std::string& email) {
        const auto mails = db([&](store::Database& d) { return shop::recent_mail(d, email, 1); });
        EXPECT_EQ(mails.size(), 1U);
        std::smatch digits;
        const std::string& body = mails.at(0).mail.body;
        EXPECT_TRUE(std::regex_search(body, digits, std::regex("[0-9]{6}"))) << body;
        return digits.str();
    }

    // Signs in by mailed code and answers the session token.
    std::string sign_in_by_code(const std::string& email) {
        shop_.call("account.requestLoginCode",
                   input_object({{"email", wire::Value(email)}, {"locale", wire::Value("zh")}}));
        const wire::Value done = shop_.call(
            "account.verifyLoginCode", input_object({{"email", wire::Value(email)},
                                                     {"code", wire::Value(mailed_code(email))}}));
        return done.find("token")->as_text();
    }

    void give_password(const std::string& email, const std::string& password) {
        db([&](store::Database& d) {
            const shop::Customer customer = shop::ensure_customer(d, email, kT0);
            shop::store_password(d, customer.id, shop::hash_password(password));
        });
    }

    ShopHarness::Refusal login(const std::string& email, const std::string& password) {
        return shop_.refusal(
            "account.loginWithPassword",
            input_object({{"email", wire::Value(email)}, {"password", wire::Value(password)}}));
    }

    ShopHarness::Refusal me(const std::string& token) {
        return shop_.refusal("account.me", input_object({{"sessionToken", wire::Value(token)}}));
    }

    ShopHarness shop_;
};

// A code issued at kT0 as `issued_as`, tried after wrong guesses.

}  // namespace lumora::testing
