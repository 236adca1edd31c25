// The staff sign-in paths over real HTTP: answers for right and wrong
// credentials, sign-out, the development session and the hand-off from
// another window.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "admin_fixture.hpp"
#include "running_service.hpp"
#include "shop/admin_handoff.hpp"

namespace lumora::testing {
namespace {

// The single handoff state shared by these tests, used for the login page, approvals, token
// requests and kGood. Only the Repeated callback case uses a second value, which differs from it
// in the first character.
constexpr std::string_view kState = "0f8e2c3a-5b6d-4e7f-8a9b-0c1d2e3f4a5b";

// One HTTP reply flattened for assertions. It holds the status, the body parsed as JSON, the raw
// text for failure messages and page searches, and the Location header that redirects are checked
// against.
struct Answer {
    int status = 0;
    nlohmann::json body;
    std::string text;
    std::string location;
};

// A request that got no reply at all is recorded as a test failure. The caller then gets a
// zero-status Answer, so later checks fail on their own and the empty result is never
// dereferenced.
Answer answer_of(const httplib::Result& result) {
    EXPECT_TRUE(result);
    if (!result) {
        return {};
    }
    // parse is called with exceptions off, so an HTML page or plain text becomes a discarded JSON
    // value instead of throwing. The raw text still lets page tests search it. A missing Location
    // header comes back as an empty string.
    Answer answer{result->status, nlohmann::json::parse(result->body, nullptr, false), result->body,
                  result->get_header_value("Location")};
    return answer;
}

// Starts a RunningService built from the fixture's own shop_ store, router and runtime. Requests
// then travel over real HTTP to handlers wired to the same shop the fixture's helpers use.
class AdminHttpTest : public AdminTest {
protected:
    // The demo flag is passed straight to the service. AdminHttpWithoutDemo turns it off, and its
    // test expects Lark sign-in and the development session to vanish.
    explicit AdminHttpTest(bool demo = true)
        : service_(std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), demo)) {}

    // Sends the body as JSON text. The Authorization header is added only when a value is given,
    // so the default empty string makes a signed-out request; the first sign-out check relies on
    // this.
    Answer post(const std::string& path, const nlohmann::json& body,
                const std::string& authorization = "") {
        httplib::Headers headers;
        if (!authorization.empty()) {
            headers.emplace("Authorization", authorization);
        }
        return answer_of(service_->client().Post(path, headers, body.dump(), "application/json"));
    }

    Answer get(const std::string& path) { return answer_of(service_->client().Get(path)); }

    // Posts a form, not JSON. The state and adminId are pasted in without URL-encoding, so callers
    // pass only values with no '&', '=' or '%'.
    Answer approve(std::string_view state, std::int64_t admin_id) {
        return answer_of(service_->client().Post(
            "/api/auth/lark/approve",
            "state=" + std::string(state) + "&adminId=" + std::to_string(admin_id),
            "application/x-www-form-urlencoded"));
    }

    // Built in the constructor's initializer list, so it exists before any test body runs.
    std::unique_ptr<RunningService> service_;
};

TEST_F(AdminHttpTest, PasswordAndCodeSignInAnswerTokenAndAddress) {
    const std::string password = add_admin("boss@example.com");
    // The username has surrounding spaces and capitals. The reply's email comes back trimmed and
    // lowercased, so sign-in normalises the address before matching it.
    const Answer by_password =
        post("/api/admin/login", {{"username", " Boss@Example.com "}, {"password", password}});
    ASSERT_EQ(by_password.status, 200) << by_password.text;
    EXPECT_EQ(by_password.body["email"], "boss@example.com");
    // Resolving the token through admin_of proves a live session was created, not just that some
    // string came back.
    EXPECT_TRUE(admin_of(by_password.body["token"].get<std::string>()).has_value());

    const Answer sent =
        post("/api/admin/send-code", {{"email", "boss@example.com"}, {"locale", "zh"}});
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(sent.body, nlohmann::json({{"ok", true}}));
    const Answer by_code = post("/api/admin/login", {{"email", "boss@example.com"},
                                                     {"code", mailed_code("boss@example.com")}});
    ASSERT_EQ(by_code.status, 200) << by_code.text;
    EXPECT_EQ(by_code.body["email"], "boss@example.com");
    EXPECT_TRUE(admin_of(by_code.body["token"].get<std::string>()).has_value());
}

// A wrong password and an address with no account must produce identical status and body. The
// login reply therefore does not reveal which addresses belong to staff.
TEST_F(AdminHttpTest, UnknownAddressesAreAnsweredAsWrongCredentials) {
    add_admin("boss@example.com");
    const Answer wrong =
        post("/api/admin/login", {{"username", "boss@example.com"}, {"password", "wrong-one"}});
    const Answer unknown =
        post("/api/admin/login", {{"username", "nobody@example.com"}, {"password", "wrong-one"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body, nlohmann::json({{"error", "邮箱或密码错误"}}));
    EXPECT_EQ(unknown.status, wrong.status);
    EXPECT_EQ(unknown.body, wrong.body);

    const Answer staff = post("/api/admin/send-code", {{"email", "boss@example.com"}});
    const Answer other = post("/api/admin/send-code", {{"email", "nobody@example.com"}});
    EXPECT_EQ(staff.status, 200);
    EXPECT_EQ(other.status, staff.status);
    EXPECT_EQ(other.body, staff.body);
    // The reply claimed success, yet no mail went to the address without an account.
    EXPECT_EQ(mails_to("nobody@example.com"), 0);
    // A second request to the same address is throttled with 429. Its body must equal a repeat
    // request for the staff address, so throttling also looks the same for both kinds of address.
    const Answer again = post("/api/admin/send-code", {{"email", "nobody@example.com"}});
    EXPECT_EQ(again.status, 429);
    EXPECT_EQ(again.body, post("/api/admin/send-code", {{"email", "boss@example.com"}}).body);
}

// A malformed login case: the raw request text, sent unchanged, and the status it must get.
struct BadLogin {
    std::string name;
    std::string body;  // raw request text
    int status;
};

// gtest prints the case name in failure messages instead of the struct's bytes.
void PrintTo(const BadLogin& c, std::ostream* os) { *os << c.name; }

class AdminBadLogins : public AdminHttpTest, public ::testing::WithParamInterface<BadLogin> {};

TEST_P(AdminBadLogins, AreRefusedWithAReason) {
    add_admin("boss@example.com");
    // Posts the raw text directly rather than through post(), so bodies that are not JSON, or not
    // objects, reach the service. The content type is application/json even for the form-like
    // "username=boss".
    const httplib::Result result =
        service_->client().Post("/api/admin/login", GetParam().body, "application/json");
    const Answer answer = answer_of(result);
    EXPECT_EQ(answer.status, GetParam().status) << answer.text;
    ASSERT_TRUE(answer.body.is_object()) << answer.text;
    EXPECT_TRUE(answer.body["error"].is_string()) << answer.text;
    EXPECT_FALSE(answer.body.contains("token"));
}

// Every case here is a 400, covering bodies that are not JSON or not objects, missing or non-text
// fields, a username that is not an address, and a code that was never requested. The lambda names
// each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, AdminBadLogins,
    ::testing::Values(
        BadLogin{"NotJson", "username=boss", 400}, BadLogin{"NotAnObject", "[1, 2]", 400},
        BadLogin{"Empty", "{}", 400},
        BadLogin{"NoPassword", R"({"username": "boss@example.com"})", 400},
        BadLogin{"PasswordNotText", R"({"username": "boss@example.com", "password": 12345678})",
                 400},
        BadLogin{"NotAnAddress", R"({"username": "boss", "password": "whatever1"})", 400},
        BadLogin{"NoCode", R"({"email": "boss@example.com"})", 400},
        BadLogin{"CodeNeverSent", R"({"email": "boss@example.com", "code": "123456"})", 400}),
    [](const auto& info) { return info.param.name; });

TEST_F(AdminHttpTest, SignOutEndsTheSessionOnTheService) {
    const std::string password = add_admin("boss@example.com");
    // Two sign-ins give two sessions on one account, so the test can show that sign-out ends only
    // the session it was called with.
    const std::string token = token_for("boss@example.com", password);
    const std::string other = token_for("boss@example.com", password);

    EXPECT_EQ(post("/api/admin/logout", nlohmann::json::object()).status, 401);
    const Answer out = post("/api/admin/logout", nlohmann::json::object(), "Bearer " + token);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.body, nlohmann::json({{"ok", true}}));
    EXPECT_FALSE(admin_of(token).has_value());
    EXPECT_TRUE(admin_of(other).has_value());
    // Once revoked, the token is refused like any signed-out caller, with the same error body the
    // console guard uses.
    const Answer twice = post("/api/admin/logout", nlohmann::json::object(), "Bearer " + token);
    EXPECT_EQ(twice.status, 401);
    EXPECT_EQ(twice.body, nlohmann::json({{"error", "未登录或登录已过期"}}));
}

TEST_F(AdminHttpTest, TheDevelopmentSessionIsForStaffAccountsOnly) {
    add_admin(std::string(shop::kDemoAdminEmail));
    add_admin("boss@example.com");
    // An empty body gets a session for the demo account; an email field picks another account
    // instead.
    const Answer demo = post("/api/dev/admin-session", nlohmann::json::object());
    ASSERT_EQ(demo.status, 200) << demo.text;
    EXPECT_EQ(demo.body["email"], shop::kDemoAdminEmail);
    EXPECT_TRUE(admin_of(demo.body["token"].get<std::string>()).has_value());
    // The address is matched case-insensitively, and the reply gives the stored lowercase form.
    const Answer named = post("/api/dev/admin-session", {{"email", "Boss@example.com"}});
    EXPECT_EQ(named.body["email"], "boss@example.com");
    EXPECT_EQ(post("/api/dev/admin-session", {{"email", "nobody@example.com"}}).status, 404);
}

// The same HTTP fixture, but the service is started with demo off.
class AdminHttpWithoutDemo : public AdminHttpTest {
protected:
    AdminHttpWithoutDemo() : AdminHttpTest(false) {}
};

TEST_F(AdminHttpWithoutDemo, LarkAndTheDevelopmentSessionAreNotOffered) {
    add_admin(std::string(shop::kDemoAdminEmail));
    // Even a well-formed handoff callback gets 503 with the error body when the service runs
    // without demo.
    const Answer lark = get("/api/auth/lark/login?callbackUrl=" +
                            url_encode_component(shop::handoff_callback(kState)));
    EXPECT_EQ(lark.status, 503);
    EXPECT_EQ(lark.body, nlohmann::json({{"error", "飞书登录未配置"}}));
    const Answer approved = approve(kState, 1);
    EXPECT_EQ(approved.status, 404);
    // lark-token never fails outright: when no session is waiting it answers an empty object, the
    // same as before approval in the handoff test.
    EXPECT_EQ(post("/api/admin/lark-token", {{"state", kState}}).body, nlohmann::json::object());
    EXPECT_EQ(post("/api/dev/admin-session", nlohmann::json::object()).status, 404);
}

struct Callback {
    std::string name;
    std::string query;  // after "/api/auth/lark/login"
};

void PrintTo(const Callback& c, std::ostream* os) { *os << c.name; }

class AdminLarkCallbacks : public AdminHttpTest, public ::testing::WithParamInterface<Callback> {};

// Every rejected callback must get 400, and the page must contain no form, so nothing can be
// approved from it.
TEST_P(AdminLarkCallbacks, OnlyTheHandoffPathIsAccepted) {
    add_admin("boss@example.com");
    const Answer page = get("/api/auth/lark/login" + GetParam().query);
    EXPECT_EQ(page.status, 400) << page.text;
    EXPECT_EQ(page.text.find("<form"), std::string::npos);
}

// Builds "?callbackUrl=" followed by the encoded URL. The Repeated case drops the second copy's
// leading '?' with substr(1), which produces two callbackUrl parameters joined by '&'.
std::string callback_query(const std::string& url) {
    return "?callbackUrl=" + url_encode_component(url);
}

// The one accepted callback shape: the relative handoff path with exactly one UUID-shaped state,
// no fragment and no other parameters.
const std::string kGood = "/api/admin/lark-handoff?state=" + std::string(kState);

// Each case changes kGood in one way. The changes cover a missing, empty or repeated parameter;
// another host, including the service's own in absolute form, scheme-relative or backslashed;
// another, longer or dot-segmented path; a missing, empty or malformed state; and an extra
// parameter or fragment.
INSTANTIATE_TEST_SUITE_P(
    Table, AdminLarkCallbacks,
    ::testing::Values(
        Callback{"Missing", ""}, Callback{"Empty", "?callbackUrl="},
        Callback{"Repeated", callback_query(kGood) + "&" +
                                 callback_query("/api/admin/lark-handoff?state=" +
                                                std::string("1f8e2c3a-5b6d-4e7f-8a9b-0c1d2e3f4a5b"))
                                     .substr(1)},
        Callback{"Absolute", callback_query("https://evil.example" + kGood)},
        Callback{"SameHostAbsolute", callback_query("http://127.0.0.1" + kGood)},
        Callback{"SchemeRelative", callback_query("//evil.example" + kGood)},
        Callback{"Backslashes", callback_query("/\\evil.example" + kGood)},
        Callback{"OtherPath", callback_query("/api/admin/other?state=" + std::string(kState))},
        Callback{"LongerPath",
                 callback_query("/api/admin/lark-handoffs?state=" + std::string(kState))},
        Callback{"DotSegments",
                 callback_query("/api/admin/lark-handoff/../../evil?state=" + std::string(kState))},
        Callback{"NoState", callback_query("/api/admin/lark-handoff")},
        Callback{"EmptyState", callback_query("/api/admin/lark-handoff?state=")},
        Callback{"StateNotAUuid", callback_query("/api/admin/lark-handoff?state=abc")},
        Callback{"StateWithMore", callback_query(kGood + "&next=https://evil.example")},
        Callback{"Fragment", callback_query(kGood + "#x")},
        Callback{"OtherParameterFirst",
                 callback_query("/api/admin/lark-handoff?next=/x&state=" + std::string(kState))}),
    [](const auto& info) { return info.param.name; });

TEST_F(AdminHttpTest, AnApprovedHandoffHandsOutOneSessionOnce) {
    add_admin("boss@example.com");
    const Answer page = get("/api/auth/lark/login" + callback_query(kGood));
    ASSERT_EQ(page.status, 200) << page.text;
    // The page carries the state as a form value and lists the staff addresses on offer.
    EXPECT_NE(page.text.find("value=\"" + std::string(kState) + "\""), std::string::npos);
    EXPECT_NE(page.text.find("boss@example.com"), std::string::npos);

    // Before approval, the state yields no session.
    EXPECT_EQ(post("/api/admin/lark-token", {{"state", kState}}).body, nlohmann::json::object());
    const Answer approved = approve(kState, 1);
    // Approval redirects with 303 to exactly the callback path, and that page then loads.
    EXPECT_EQ(approved.status, 303);
    EXPECT_EQ(approved.location, kGood);
    EXPECT_EQ(get(kGood).status, 200);

    // The first token request after approval receives the session. The next request gets an empty
    // object, so the session is handed out once.
    const Answer taken = post("/api/admin/lark-token", {{"state", kState}});
    ASSERT_EQ(taken.status, 200);
    EXPECT_EQ(taken.body["email"], "boss@example.com");
    EXPECT_TRUE(admin_of(taken.body["token"].get<std::string>()).has_value());
    EXPECT_EQ(post("/api/admin/lark-token", {{"state", kState}}).body, nlohmann::json::object());
    // The state cannot be approved again to mint another session.
    EXPECT_EQ(approve(kState, 1).status, 409);
    // After the refused re-approval, the state still yields nothing.
    EXPECT_EQ(post("/api/admin/lark-token", {{"state", kState}}).body, nlohmann::json::object());
}

TEST_F(AdminHttpTest, AHandoffWaitsFiveMinutesAtMost) {
    add_admin("boss@example.com");
    ASSERT_EQ(approve(kState, 1).status, 303);
    // The clock moves to exactly kT0 plus the handoff lifetime. At that instant the approved state
    // must already yield nothing, so the lifetime's end is not included.
    shop_.set_now(kT0 + shop::kHandoffLifetimeMs);
    EXPECT_EQ(post("/api/admin/lark-token", {{"state", kState}}).body, nlohmann::json::object());
}

TEST_F(AdminHttpTest, OnlyAnActiveStaffAccountCanApprove) {
    add_admin("boss@example.com");
    // The only account is disabled. Approval by its id and by an id with no account are both
    // refused with 409, and a malformed state gets 400; none of them leaves a session to collect.
    db([](store::Database& d) { shop::set_admin_disabled(d, "boss@example.com", true); });
    EXPECT_EQ(approve(kState, 1).status, 409);
    EXPECT_EQ(approve(kState, 99).status, 409);
    EXPECT_EQ(approve("not-a-state", 1).status, 400);
    EXPECT_EQ(post("/api/admin/lark-token", {{"state", kState}}).body, nlohmann::json::object());
}

}  // namespace
}  // namespace lumora::testing
