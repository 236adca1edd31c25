// Customers, session tokens and the account.me / account.logout procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/error.hpp"
#include "rpc/router.hpp"
#include "shop/account_procedures.hpp"
#include "shop/customers.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {

// One day is 86,400,000 ms.
constexpr std::int64_t kDayMs = std::int64_t{24} * 60 * 60 * 1000;

// Each test gets its own in-memory store and a router that holds only the account procedures.
class AccountProcedures : public ::testing::Test {
public:
    AccountProcedures() { register_account_procedures(router_); }

    // An unregistered path throws logic_error, so a mistyped path fails loudly instead of reading
    // as an rpc failure. The context carries nothing but the store.
    wire::Value call(std::string_view path, const wire::Value& input) {
        const rpc::Procedure* procedure = router_.find(path);
        if (procedure == nullptr) {
            throw std::logic_error("no procedure " + std::string(path));
        }
        rpc::Context ctx;
        ctx.store = &store_;
        return procedure->handler(ctx, input);
    }

    static wire::Value with_token(const wire::Value& token) {
        return wire::Value::object({{"sessionToken", token}});
    }

    // The error code name a call fails with, or "" when it succeeds.
    std::string failure(std::string_view path, const wire::Value& input) {
        try {
            call(path, input);
        } catch (const rpc::Error& e) {
            EXPECT_NE(std::string(e.what()), "");
            return std::string(rpc::info(e.code()).name);
        }
        return "";
    }

    Customer customer(std::string_view email) {
        return store_.with(
            [&](store::Database& db) { return ensure_customer(db, email, now_ms()); });
    }

    std::string session(std::int64_t customer_id, std::int64_t created_at) {
        return store_.with(
            [&](store::Database& db) { return create_session(db, customer_id, created_at); });
    }

    // Counts the sessions of every customer, not just one.
    std::int64_t session_rows() {
        return store_.with([](store::Database& db) {
            store::Statement count = db.prepare("SELECT COUNT(*) FROM customer_sessions");
            count.step();
            return count.column_int(0);
        });
    }

protected:
    store::Store store_ = store::Store::open(":memory:");
    rpc::Router router_;
};

TEST_F(AccountProcedures, MeAnswersTheCustomerBehindTheToken) {
    const Customer ann = customer("ann@example.com");
    store_.with([&](store::Database& db) {
        // 1234 cents should read back as a balance of 12.34. Any non-null password_hash should
        // read back as hasPassword.
        db.prepare(
              "UPDATE customers SET balance_cents = 1234, email_verified = 1,"
              " password_hash = 'scrypt$stub' WHERE id = ?1")
            .bind_int(1, ann.id)
            .run();
    });
    const wire::Value me = call("account.me", with_token(session(ann.id, now_ms())));

    EXPECT_EQ(me.find("email")->as_text(), "ann@example.com");
    EXPECT_DOUBLE_EQ(me.find("balance")->as_number(), 12.34);
    EXPECT_TRUE(me.find("emailVerified")->as_bool());
    EXPECT_TRUE(me.find("hasPassword")->as_bool());
    EXPECT_EQ(router_.find("account.me")->kind, rpc::ProcedureKind::Query);
    EXPECT_EQ(router_.find("account.logout")->kind, rpc::ProcedureKind::Mutation);
}

TEST_F(AccountProcedures, ANewCustomerHasNothingYet) {
    const wire::Value me =
        call("account.me", with_token(session(customer("bo@example.com").id, now_ms())));
    EXPECT_EQ(me.find("balance")->as_number(), 0);
    EXPECT_FALSE(me.find("emailVerified")->as_bool());
    EXPECT_FALSE(me.find("hasPassword")->as_bool());
}

// Which token the page sends, given a live session of the fixture's customer.
struct TokenCase {
    std::string name;
    std::string (*token)(AccountProcedures& fixture, std::int64_t customer_id,
                         const std::string& live);
    std::string expected;  // error code name, "" for success
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class AccountTokens : public AccountProcedures, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(AccountTokens, DecideWhoIsSignedIn) {
    const std::int64_t id = customer("cy@example.com").id;
    const std::string live = session(id, now_ms());
    const std::string token = GetParam().token(*this, id, live);
    EXPECT_EQ(failure("account.me", with_token(wire::Value(token))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccountTokens,
    ::testing::Values(
        TokenCase{"Live",
                  [](AccountProcedures&, std::int64_t, const std::string& live) { return live; },
                  ""},
        TokenCase{
            "Empty",
            [](AccountProcedures&, std::int64_t, const std::string&) { return std::string(); },
            "UNAUTHORIZED"},
        TokenCase{"Unknown",
                  [](AccountProcedures&, std::int64_t, const std::string&) {
                      return std::string(64, 'a');
                  },
                  "UNAUTHORIZED"},
        TokenCase{"DifferentCase",
                  [](AccountProcedures&, std::int64_t, const std::string& live) {
                      // Tokens are lowercase hex, so upper-casing changes them, and the lookup
                      // does not ignore case.
                      std::string upper = live;
                      for (char& c : upper) {
                          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                      }
                      return upper;
                  },
                  "UNAUTHORIZED"},
        // What the store holds is no key to the account.
        TokenCase{"StoredDigest",
                  [](AccountProcedures&, std::int64_t, const std::string& live) {
                      // The SHA-256 digest that the table holds must not itself open the session.
                      return token_digest(live);
                  },
                  "UNAUTHORIZED"},
        TokenCase{"Expired",
                  [](AccountProcedures& f, std::int64_t id, const std::string&) {
                      // Created one ms beyond the lifetime, so the session has just expired.
                      return f.session(id, now_ms() - kSessionLifetimeMs - 1);
                  },
                  "UNAUTHORIZED"},
        TokenCase{"AlmostExpired",
                  [](AccountProcedures& f, std::int64_t id, const std::string&) {
                      // A session with one day left must still be accepted.
                      return f.session(id, now_ms() - kSessionLifetimeMs + kDayMs);
                  },
                  ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(AccountProcedures, MalformedInputIsABadRequest) {
    // Missing input, null, a bare string, an empty object, a number or null as the token, and a
    // 257-character token are all shape errors. Both procedures answer BAD_REQUEST to each of
    // them.
    for (const wire::Value& input :
         {wire::Value(), wire::Value(nullptr), wire::Value("token"), wire::Value::object(),
          with_token(wire::Value(42)), with_token(wire::Value(nullptr)),
          with_token(wire::Value(std::string(257, 'a')))}) {
        EXPECT_EQ(failure("account.me", input), "BAD_REQUEST");
        EXPECT_EQ(failure("account.logout", input), "BAD_REQUEST");
    }
}

TEST_F(AccountProcedures, LogoutEndsOnlyThatSessionAndMayBeRepeated) {
    const std::int64_t id = customer("dee@example.com").id;
    const std::string phone = session(id, now_ms());
    const std::string laptop = session(id, now_ms());

    // A second logout with the same token still answers ok.
    for (int round = 0; round < 2; ++round) {
        const wire::Value answer = call("account.logout", with_token(wire::Value(phone)));
        EXPECT_TRUE(answer.find("ok")->as_bool());
    }
    // Empty and unknown tokens also answer ok rather than failing.
    EXPECT_TRUE(call("account.logout", with_token(wire::Value(""))).find("ok")->as_bool());
    EXPECT_TRUE(call("account.logout", with_token(wire::Value(std::string(64, 'f'))))
                    .find("ok")
                    ->as_bool());

    EXPECT_EQ(failure("account.me", with_token(wire::Value(phone))), "UNAUTHORIZED");
    EXPECT_EQ(failure("account.me", with_token(wire::Value(laptop))), "");
    // Only the phone's session row was removed, so the laptop's row is the one left.
    EXPECT_EQ(session_rows(), 1);
}

TEST_F(AccountProcedures, TokensAreRandomHexAndOnlyTheirDigestIsStored) {
    const std::int64_t id = customer("eve@example.com").id;
    const std::int64_t created = now_ms();
    // Two tokens minted for the same customer at the same instant must still differ.
    const std::vector<std::string> tokens{session(id, created), session(id, created)};

    EXPECT_NE(tokens[0], tokens[1]);
    for (const std::string& token : tokens) {
        // 64 lowercase hex characters.
        EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    }
    store_.with([&](store::Database& db) {
        store::Statement rows = db.prepare(
            "SELECT token_sha256, customer_id, created_at, expires_at FROM customer_sessions");
        std::vector<std::string> stored;
        while (rows.step()) {
            stored.push_back(rows.column_text(0));
            EXPECT_EQ(rows.column_int(1), id);
            // A session expires 30 days after it is created.
            EXPECT_EQ(rows.column_int(3) - rows.column_int(2), 30 * kDayMs);
        }
        ASSERT_EQ(stored.size(), 2U);
        for (const std::string& token : tokens) {
            // The table holds each token's digest and never the token itself.
            EXPECT_NE(std::find(stored.begin(), stored.end(), token_digest(token)), stored.end());
            EXPECT_EQ(std::find(stored.begin(), stored.end(), token), stored.end());
        }
    });
}

TEST(AccountSessions, TheDigestIsSha256InLowercaseHex) {
    // The standard SHA-256 test vectors for "abc" and for the empty string.
    EXPECT_EQ(token_digest("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(token_digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(AccountSessions, OneAddressIsOneCustomerWhateverItsCase) {
    store::Store store = store::Store::open(":memory:");
    store.with([](store::Database& db) {
        const Customer first = ensure_customer(db, normalize_email("  Fay@Example.COM "), 1);
        const Customer again = ensure_customer(db, "fay@example.com", 2);
        EXPECT_EQ(first.id, again.id);
        EXPECT_EQ(first.email, "fay@example.com");
        ASSERT_TRUE(find_customer_by_email(db, "FAY@example.com"));
        EXPECT_EQ(find_customer_by_email(db, "FAY@example.com")->id, first.id);
        // Inserting the address directly in another case still throws, so the store itself refuses
        // case variants of an address it already holds.
        EXPECT_THROW(db.prepare("INSERT INTO customers (email, created_at) VALUES (?1, 3)")
                         .bind_text(1, "FAY@EXAMPLE.COM")
                         .run(),
                     store::StoreError);
    });
}

struct EmailCase {
    std::string email;
    bool plausible;
};

void PrintTo(const EmailCase& c, std::ostream* os) { *os << '"' << c.email << '"'; }

class AccountEmails : public ::testing::TestWithParam<EmailCase> {};

TEST_P(AccountEmails, LookLikeAddressesOrNot) {
    EXPECT_EQ(is_plausible_email(GetParam().email), GetParam().plausible);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccountEmails,
    ::testing::Values(
        EmailCase{"a@b.co", true}, EmailCase{"first.last+shop@mail.example.com", true},
        EmailCase{"用户@例子.中国", true}, EmailCase{"", false}, EmailCase{"plain", false},
        EmailCase{"@example.com", false}, EmailCase{"a@", false}, EmailCase{"a@localhost", false},
        EmailCase{"a@@b.co", false}, EmailCase{"a@b@c.co", false}, EmailCase{"a b@c.co", false},
        EmailCase{"a@b..co", false}, EmailCase{"a@.b.co", false}, EmailCase{"a@b.co.", false},
        EmailCase{"<a@b.co>", false}, EmailCase{"a@b.co\n", false},
        EmailCase{std::string(65, 'x') + "@b.co", false},
        EmailCase{"x@" + std::string(249, 'd') + ".co", true},
        EmailCase{"x@" + std::string(250, 'd') + ".co", false}));

}  // namespace
}  // namespace lumora::shop
