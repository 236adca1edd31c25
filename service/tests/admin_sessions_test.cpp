// Staff sessions: what the store keeps of a token, how long it lives, and
// the two guards (sealed procedures and plain paths) that every staff-only
// call passes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "admin_fixture.hpp"
#include "api/admin_auth_paths.hpp"
#include "rpc/error.hpp"
#include "shop/admin_guard.hpp"

namespace lumora::testing {
namespace {

// Two sign-ins with the same password yield different tokens of 64 lower-case hex digits.
TEST_F(AdminTest, TokensAreRandomAndKeptOnlyAsDigests) {
    const std::string password = add_admin("boss@example.com");
    const std::string first = token_for("boss@example.com", password);
    const std::string second = token_for("boss@example.com", password);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{64}"))) << first;
    EXPECT_NE(first, second);

    // Joins each session row into one text so the raw tokens can be searched for in any of its
    // columns.
    const std::vector<std::string> rows = db([](store::Database& d) {
        store::Statement all = d.prepare(
            "SELECT token_sha256 || '|' || admin_id || '|' || created_at || '|' || expires_at"
            " FROM admin_sessions");
        std::vector<std::string> out;
        while (all.step()) {
            out.push_back(all.column_text(0));
        }
        return out;
    });
    ASSERT_EQ(rows.size(), 2U);
    for (const std::string& row : rows) {
        // Neither token appears in any column of any row.
        EXPECT_EQ(row.find(first), std::string::npos);
        EXPECT_EQ(row.find(second), std::string::npos);
    }
    // A row stores the token_digest of the token, admin id 1, the time of sign-in, and an expiry
    // kAdminSessionLifetimeMs after it.
    const std::string expires = std::to_string(kT0 + shop::kAdminSessionLifetimeMs);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        shop::token_digest(first) + "|1|" + std::to_string(kT0) + "|" + expires),
              rows.end());
}

// Says which token a case sends in place of the live one.
enum class Held { Live, Revoked, OfDisabledAccount, CustomerToken, Garbage, Empty };

// Describes one guard case: scheme is put before the token, and after_ms is how long after sign-in
// the check runs.
struct GuardCase {
    std::string name;
    std::optional<std::string> scheme;  // no Authorization field when unset
    Held held = Held::Live;
    std::int64_t after_ms = 0;  // since sign-in
    bool accepted = false;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class AdminGuards : public AdminTest, public ::testing::WithParamInterface<GuardCase> {
protected:
    // The Authorization field the case sends, if any.
    std::optional<std::string> field() {
        // Adds both accounts for every case and signs boss in, then swaps or spoils the token as
        // the case asks.
        const GuardCase& c = GetParam();
        const std::string password = add_admin("boss@example.com");
        const std::string gone = add_admin("gone@example.com");
        std::string token = token_for("boss@example.com", password);
        switch (c.held) {
            case Held::Live:
                break;
            case Held::Revoked:
                EXPECT_TRUE(
                    db([&](store::Database& d) { return shop::revoke_admin_session(d, token); }));
                break;
            case Held::OfDisabledAccount:
                // Signs in before disabling the account, so the case checks that a session made
                // while it was active is refused afterwards.
                token = token_for("gone@example.com", gone);
                db([](store::Database& d) {
                    shop::set_admin_disabled(d, "gone@example.com", true);
                });
                break;
            case Held::CustomerToken:
                token = sign_in_by_code("boss@example.com");
                break;
            case Held::Garbage:
                // This token has the shape of a real one but matches no session.
                token = std::string(64, 'f');
                break;
            case Held::Empty:
                token.clear();
                break;
        }
        if (!c.scheme) {
            return std::nullopt;
        }
        return *c.scheme + token;
    }
};

TEST_P(AdminGuards, AcceptOnlyALiveStaffToken) {
    const GuardCase& c = GetParam();
    const std::optional<std::string> authorization = field();
    const std::int64_t now = kT0 + c.after_ms;

    // Both guards get the same field: the procedure guard under a lower-case name in the context,
    // the path guard through the HTTP request.
    rpc::Context ctx;
    ctx.store = &shop_.store();
    if (authorization) {
        ctx.headers.emplace_back("authorization", *authorization);
    }
    httplib::Request req;
    if (authorization) {
        req.headers.emplace("Authorization", *authorization);
    }
    httplib::Response res;
    const std::optional<shop::Admin> by_path = api::require_admin(shop_.store(), req, res, now);

    // An accepted case must pass both guards, and both must find the same account.
    if (c.accepted) {
        EXPECT_EQ(shop::require_admin(ctx, now).email, "boss@example.com");
        ASSERT_TRUE(by_path.has_value());
        EXPECT_EQ(by_path->email, "boss@example.com");
        return;
    }
    // Refusals must agree as well: the procedure guard throws Unauthorized, and the path guard
    // answers 401 with the same message as JSON.
    try {
        shop::require_admin(ctx, now);
        ADD_FAILURE() << "the procedure guard let the call through";
    } catch (const rpc::Error& e) {
        EXPECT_EQ(e.code(), rpc::Code::Unauthorized);
        EXPECT_EQ(std::string(e.what()), "未登录或登录已过期");
    }
    EXPECT_FALSE(by_path.has_value());
    EXPECT_EQ(res.status, 401);
    EXPECT_EQ(nlohmann::json::parse(res.body), nlohmann::json({{"error", "未登录或登录已过期"}}));
}

constexpr std::int64_t kLife = shop::kAdminSessionLifetimeMs;

INSTANTIATE_TEST_SUITE_P(
    Table, AdminGuards,
    ::testing::Values(
        GuardCase{.name = "Live", .scheme = "Bearer ", .accepted = true},
        GuardCase{.name = "SchemeInAnyCase", .scheme = "bEARER ", .accepted = true},
        GuardCase{.name = "LastMillisecond",
                  .scheme = "Bearer ",
                  .after_ms = kLife - 1,
                  .accepted = true},
        GuardCase{.name = "Expired", .scheme = "Bearer ", .after_ms = kLife},
        GuardCase{.name = "NoField", .scheme = std::nullopt},
        GuardCase{.name = "SchemeOnly", .scheme = "Bearer ", .held = Held::Empty},
        GuardCase{.name = "OtherScheme", .scheme = "Basic "},
        GuardCase{.name = "NoScheme", .scheme = ""},
        GuardCase{.name = "Garbage", .scheme = "Bearer ", .held = Held::Garbage},
        GuardCase{.name = "Revoked", .scheme = "Bearer ", .held = Held::Revoked},
        GuardCase{.name = "DisabledAccount", .scheme = "Bearer ", .held = Held::OfDisabledAccount},
        GuardCase{.name = "CustomerSession", .scheme = "Bearer ", .held = Held::CustomerToken}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::testing
