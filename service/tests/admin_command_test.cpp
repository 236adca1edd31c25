// `lumora-service admin ...` and the demo store's staff account: passwords
// made up by the service, shown once, that then sign in.
#include "shop/admin_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shop/admin_accounts.hpp"
#include "shop/admin_sign_in.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

// A fixed clock for sign-in checks, so results never depend on the wall clock.
constexpr std::int64_t kNow = 1'750'000'000'000;

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the command in-process with string streams in place of stdout and stderr, then returns the
// exit status and both texts.
CommandRun run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = shop::run_admin_command(args, out, err);
    return {status, out.str(), err.str()};
}

// Takes the first run of non-space characters after "password: ". If the line is absent, it
// records a failure and returns an empty string, so later checks fail rather than throw.
std::string printed_password(const std::string& out) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(out, match, std::regex(R"(password: (\S+))"))) << out;
    return match.size() > 1 ? match[1].str() : std::string();
}

// Opens the database file anew on each call, so it checks what the command left on disk. It is
// true only when sign-in returns SignedIn.
bool signs_in(const std::string& db_path, const std::string& email, const std::string& password) {
    store::Store store = store::Store::open(db_path);
    return store.with([&](store::Database& db) {
        return std::holds_alternative<shop::SignedIn>(
            shop::admin_sign_in_with_password(db, email, password, kNow));
    });
}

TEST(AdminCommand, AddPrintsAPasswordThatSignsIn) {
    const TempDir dir;
    // The "nested" directory does not exist yet, so add must create missing parent folders for the
    // database.
    const std::string db = (dir.path() / "nested" / "service.db").string();
    // The capitalised address is stored and printed in lowercase.
    const CommandRun first = run({"add", "Boss@Example.com", "--db", db});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("admin: boss@example.com"), std::string::npos) << first.out;
    const std::string password = printed_password(first.out);
    EXPECT_GE(password.size(), 16U);
    EXPECT_TRUE(signs_in(db, "boss@example.com", password));

    // Running it again is how a forgotten password is replaced.
    const CommandRun second = run({"--db", db, "add", "boss@example.com"});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string replaced = printed_password(second.out);
    // A rerun issues a new password, and the old one stops signing in.
    EXPECT_NE(replaced, password);
    EXPECT_FALSE(signs_in(db, "boss@example.com", password));
    EXPECT_TRUE(signs_in(db, "boss@example.com", replaced));
}

TEST(AdminCommand, DisableStopsSignInAndAddEnablesAgain) {
    const TempDir dir;
    const std::string db = (dir.path() / "service.db").string();
    ASSERT_EQ(run({"add", "boss@example.com", "--db", db}).status, 0);
    EXPECT_EQ(run({"disable", "boss@example.com", "--db", db}).status, 0);
    // Disabling an address with no account exits with 1, unlike the usage errors' 2.
    EXPECT_EQ(run({"disable", "nobody@example.com", "--db", db}).status, 1);
    const CommandRun again = run({"add", "boss@example.com", "--db", db});
    EXPECT_TRUE(signs_in(db, "boss@example.com", printed_password(again.out)));
}

// Each parameter is an argument list in which the word "DB" stands for the temporary database
// path.
class AdminCommandUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(AdminCommandUsage, WrongCommandLinesChangeNothing) {
    const TempDir dir;
    std::vector<std::string> args = GetParam();
    for (std::string& arg : args) {
        if (arg == "DB") {
            arg = (dir.path() / "service.db").string();
        }
    }
    const CommandRun result = run(args);
    // Exit 2, nothing on stdout and the usage line on stderr. The database file must not exist
    // afterwards, so the command rejects bad arguments before it opens the store.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: lumora-service admin add EMAIL"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "service.db"));
}

// The cases are no arguments, a missing address, an invalid address, an unknown subcommand, two
// addresses, --db without a value, and an extra flag.
INSTANTIATE_TEST_SUITE_P(
    Table, AdminCommandUsage,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"add"},
                      std::vector<std::string>{"add", "--db", "DB"},
                      std::vector<std::string>{"add", "not-an-address", "--db", "DB"},
                      std::vector<std::string>{"remove", "a@b.co", "--db", "DB"},
                      std::vector<std::string>{"add", "a@b.co", "c@d.co", "--db", "DB"},
                      std::vector<std::string>{"add", "a@b.co", "--db"},
                      std::vector<std::string>{"add", "a@b.co", "--db", "DB", "--demo"}));

TEST(AdminDemoSeed, MakesOneStaffAccountOnAStoreWithoutAny) {
    store::Store store = store::Store::open(":memory:");
    const std::optional<shop::AdminCredentials> demo = shop::seed_demo_admin(store, kNow);
    ASSERT_TRUE(demo.has_value());
    EXPECT_EQ(demo->email, shop::kDemoAdminEmail);
    EXPECT_GE(demo->password.size(), 16U);
    EXPECT_TRUE(store.with([&](store::Database& db) {
        return std::holds_alternative<shop::SignedIn>(
            shop::admin_sign_in_with_password(db, demo->email, demo->password, kNow));
    }));
    // A second seeding returns nothing, because the store now has staff.
    EXPECT_FALSE(shop::seed_demo_admin(store, kNow).has_value());
}

TEST(AdminDemoSeed, LeavesAStoreWithStaffAlone) {
    store::Store store = store::Store::open(":memory:");
    store.with([](store::Database& db) { shop::set_up_admin(db, "boss@example.com", kNow); });
    // A store that already has any staff account gets no demo account, not even alongside the
    // existing one.
    EXPECT_FALSE(shop::seed_demo_admin(store, kNow).has_value());
    EXPECT_FALSE(store
                     .with([](store::Database& db) {
                         return shop::find_admin_by_email(db, shop::kDemoAdminEmail);
                     })
                     .has_value());
}

}  // namespace
}  // namespace lumora::testing
