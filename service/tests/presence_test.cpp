// The presence heartbeat: what a report may carry, how it is stored, and the
// path over real HTTP from the in-app origin.
#include "api/presence.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "rpc/system_procedures.hpp"
#include "shop/account_procedures.hpp"
#include "store/store.hpp"
#include "test_support.hpp"

namespace lumora::api {
namespace {

// What parsing one body should give: rejected, or these fields.
struct ReportCase {
    // Doubles as the gtest parameter name through the name generator at the end of the table, so
    // it must be unique and made only of letters, digits and underscores.
    std::string name;
    std::string body;
    // When true, the case only checks that parsing throws PresenceRejected, and the remaining
    // fields are not compared.
    bool rejected = false;
    std::string email;
    std::string path;
    // Empty means the parsed report must carry no position at all, not a zeroed one.
    std::optional<PresencePosition> position;
};

// Lets gtest print the case by its name in failure output instead of dumping the struct's bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

ReportCase refused(std::string name, std::string body) {
    ReportCase c;
    c.name = std::move(name);
    c.body = std::move(body);
    c.rejected = true;
    return c;
}

// The defaults make a kept case with only a body assert that email and path came out empty and
// that no position was kept. Cases such as EmailNotText use this to check that a bad member is
// dropped while the report as a whole survives.
ReportCase kept(std::string name, std::string body, std::string email = "", std::string path = "",
                std::optional<PresencePosition> position = std::nullopt) {
    ReportCase c;
    c.name = std::move(name);
    c.body = std::move(body);
    c.email = std::move(email);
    c.path = std::move(path);
    c.position = std::move(position);
    return c;
}

// Every body starts from a valid visitorId so that each case changes one thing. An extra key
// replaces an existing one, so passing a visitorId of 65 characters overrides the default rather
// than adding a second member.
nlohmann::json report_body(
    std::initializer_list<std::pair<const std::string, nlohmann::json>> extra) {
    nlohmann::json body = {{"visitorId", "v-1700000000000-k3x9"}};
    for (const auto& [key, value] : extra) {
        body[key] = value;
    }
    return body;
}

// Holds multi-byte UTF-8, so matching it after parsing and storing shows that place text passes
// the character checks unchanged.
const std::string kShanghaiPlace = "中国 · 上海市 · 上海市";

class PresenceReports : public ::testing::TestWithParam<ReportCase> {};

// Rejected cases stop after the throw check, while accepted ones compare the whole report. lat and
// lng are compared exactly because the expected and sent values come from the same literals.
TEST_P(PresenceReports, AreCheckedAndBounded) {
    const ReportCase& c = GetParam();
    if (c.rejected) {
        EXPECT_THROW(parse_presence_report(c.body), PresenceRejected);
        return;
    }
    const PresenceReport report = parse_presence_report(c.body);
    EXPECT_EQ(report.email, c.email);
    EXPECT_EQ(report.path, c.path);
    // Asserted rather than expected, so the dereferences below never run on an empty optional.
    ASSERT_EQ(report.position.has_value(), c.position.has_value());
    if (c.position) {
        EXPECT_EQ(report.position->lat, c.position->lat);
        EXPECT_EQ(report.position->lng, c.position->lng);
        EXPECT_EQ(report.position->geo_country, c.position->geo_country);
        EXPECT_EQ(report.position->place, c.position->place);
    }
}

// Passing an empty country builds the expected value for a report whose country was dropped while
// its coordinates and place were kept.
PresencePosition shanghai(std::string geo_country = "CN", std::string place = kShanghaiPlace) {
    return {31.23, 121.47, std::move(geo_country), std::move(place)};
}

// Takes country and place as JSON so that cases can send non-text values such as the number 86,
// which drops the country without rejecting the report.
nlohmann::json shanghai_members(const nlohmann::json& geo_country, const nlohmann::json& place) {
    return report_body(
        {{"lat", 31.23}, {"lng", 121.47}, {"geoCountry", geo_country}, {"place", place}});
}

// Bounds traced from the table: a visitorId of 65 characters is refused and one of 64 is kept. The
// email is trimmed and lowercased, and one of 2 + 251 + 3 = 256 characters is dropped. A path of
// 602 characters is cut to 512, and NUL and newline are removed from it. Coordinates need both lat
// and lng as numbers, with -90 and 180 still inside the range. The country must be two uppercase
// letters. A 750-byte place starting with one three-byte character is cut to 200 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, PresenceReports,
    ::testing::Values(
        refused("NotJson", "visitorId=v1"), refused("NotAnObject", R"(["v1"])"),
        refused("NoVisitorId", R"({"path":"#/"})"),
        refused("VisitorIdNotText", R"({"visitorId":7})"),
        refused("VisitorIdEmpty", R"({"visitorId":""})"),
        refused("VisitorIdWithSlash", R"({"visitorId":"../v1"})"),
        refused("VisitorIdWithSpace", R"({"visitorId":"v 1"})"),
        refused("VisitorIdTooLong", report_body({{"visitorId", std::string(65, 'v')}}).dump()),
        refused("BadUtf8", "{\"visitorId\":\"v1\",\"path\":\"\xff\"}"),
        kept("VisitorIdOfSixtyFour", report_body({{"visitorId", std::string(64, 'v')}}).dump()),
        kept("Uuid", R"({"visitorId":"3b241101-e2bb-4255-8caf-4136c566a962"})"),
        kept("SignedIn",
             report_body({{"email", " Ann@Example.COM"}, {"path", "#/orders/search"}}).dump(),
             "ann@example.com", "#/orders/search"),
        kept("EmailNotAnAddress", report_body({{"email", "ann"}}).dump()),
        kept("EmailNotText", report_body({{"email", 12}}).dump()),
        kept("EmailTooLong", report_body({{"email", "a@" + std::string(251, 'b') + ".co"}}).dump()),
        kept("LongPathIsCut", report_body({{"path", "#/" + std::string(600, 'p')}}).dump(), "",
             "#/" + std::string(510, 'p')),
        kept("ControlsLeaveThePath", report_body({{"path", std::string("#/a\0\n/b", 7)}}).dump(),
             "", "#/a/b"),
        kept("UnknownMembersIgnored",
             report_body({{"extra", {{"deep", {1, 2}}}}, {"path", "/"}}).dump(), "", "/"),
        kept("Position", shanghai_members("CN", kShanghaiPlace).dump(), "", "", shanghai()),
        kept("LatitudeAlone", report_body({{"lat", 31.23}}).dump()),
        kept("LatitudeOutOfRange", report_body({{"lat", 90.5}, {"lng", 10}}).dump()),
        kept("LongitudeOutOfRange", report_body({{"lat", 10}, {"lng", -180.01}}).dump()),
        kept("PositionAsText", report_body({{"lat", "31.23"}, {"lng", "121.47"}}).dump()),
        kept("PositionAtTheEdges", report_body({{"lat", -90}, {"lng", 180}}).dump(), "", "",
             PresencePosition{-90, 180, "", ""}),
        kept("LowercaseCountryDropped", shanghai_members("cn", kShanghaiPlace).dump(), "", "",
             shanghai("")),
        kept("ThreeLetterCountryDropped", shanghai_members("CHN", kShanghaiPlace).dump(), "", "",
             shanghai("")),
        kept("CountryNotText", shanghai_members(86, kShanghaiPlace).dump(), "", "", shanghai("")),
        kept("LongPlaceIsCutOnACharacter",
             shanghai_members("CN", std::string(250 * 3, 'x').replace(0, 3, "上")).dump(), "", "",
             shanghai("CN", "上" + std::string(199, 'x')))),
    [](const auto& info) { return info.param.name; });

// max_chars counts characters, not bytes; expected is the text after malformed sequences and
// control characters are removed and the rest is cut.
struct TextCase {
    std::string name;
    std::string text;
    std::size_t max_chars;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PresenceText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PresenceText, IsWellFormedAndBounded) {
    EXPECT_EQ(bounded_text(GetParam().text, GetParam().max_chars), GetParam().expected);
}

// Literals are split after a hex escape because C++ would otherwise read the following b, c or d
// as more hex digits. CutOnCharacters keeps 3 of 5 three-byte characters, which is 9 bytes. Stray,
// overlong, surrogate and truncated sequences vanish without replacement. Tab, 0x7f and the
// sequence \xc2\x85 are removed. FourBytes keeps all four bytes under a limit of 1, so one
// multi-byte character counts once.
INSTANTIATE_TEST_SUITE_P(Table, PresenceText,
                         ::testing::Values(TextCase{"Plain", "Mozilla/5.0", 300, "Mozilla/5.0"},
                                           TextCase{"CutOnCharacters", "上海市浦东", 3, "上海市"},
                                           TextCase{"StrayByte",
                                                    "a\xff"
                                                    "b",
                                                    10, "ab"},
                                           TextCase{"Overlong",
                                                    "a\xc0\xaf"
                                                    "b",
                                                    10, "ab"},
                                           TextCase{"Surrogate",
                                                    "a\xed\xa0\x80"
                                                    "b",
                                                    10, "ab"},
                                           TextCase{"TruncatedAtTheEnd", "ab\xe4\xb8", 10, "ab"},
                                           TextCase{"Controls",
                                                    "a\tb\x7f"
                                                    "c\xc2\x85"
                                                    "d",
                                                    10, "abcd"},
                                           TextCase{"FourBytes", "\xf0\x9f\x98\x80x", 1,
                                                    "\xf0\x9f\x98\x80"}),
                         [](const auto& info) { return info.param.name; });

// gtest builds a new fixture, and so opens a new ":memory:" store, for each test. record parses
// the body first, so a body the parser refuses throws out of the test instead of being stored.
class PresenceStore : public ::testing::Test {
protected:
    void record(const std::string& body, std::int64_t now, std::string_view agent = "UA") {
        store_.with([&](store::Database& db) {
            record_presence(db, parse_presence_report(body), agent, "127.0.0.1", now);
        });
    }

    // since defaults to 0 so that every kept row is listed, up to 100 rows.
    std::vector<VisitorRecord> visitors(std::int64_t since = 0) {
        return store_.with([&](store::Database& db) { return recent_visitors(db, since, 100); });
    }

    store::Store store_ = store::Store::open(":memory:");
};

// All three reports share report_body's default visitorId, so they land on one row.
TEST_F(PresenceStore, ALaterReportRefreshesTheRowButKeepsFirstSeenAndPosition) {
    record(report_body({{"email", "ann@example.com"},
                        {"path", "#/"},
                        {"lat", 31.23},
                        {"lng", 121.47},
                        {"geoCountry", "CN"},
                        {"place", kShanghaiPlace}})
               .dump(),
           1000);
    // This report has no email and no position. The stored email is overwritten with empty, while
    // the position from the first report stays.
    record(report_body({{"path", "#/orders/search"}}).dump(), 2000, "UA 2");

    const auto rows = visitors();
    ASSERT_EQ(rows.size(), 1U);
    const VisitorRecord& v = rows[0];
    EXPECT_EQ(v.first_seen, 1000);
    EXPECT_EQ(v.last_seen, 2000);
    EXPECT_EQ(v.path, "#/orders/search");
    EXPECT_EQ(v.email, "");  // signed out since
    EXPECT_EQ(v.user_agent, "UA 2");
    EXPECT_EQ(v.lat, 31.23);
    EXPECT_EQ(v.lng, 121.47);
    EXPECT_EQ(v.geo_country, "CN");
    EXPECT_EQ(v.place, kShanghaiPlace);

    // A report that carries coordinates replaces all four position fields, even when its country
    // and place are empty.
    record(report_body({{"lat", 35.68}, {"lng", 139.69}, {"geoCountry", ""}, {"place", ""}}).dump(),
           3000);
    const VisitorRecord moved = visitors().at(0);
    EXPECT_EQ(moved.lat, 35.68);
    EXPECT_EQ(moved.lng, 139.69);
    EXPECT_EQ(moved.geo_country, "");
    EXPECT_EQ(moved.place, "");
    EXPECT_EQ(moved.first_seen, 1000);
}

TEST_F(PresenceStore, VisitorsComeNewestFirstAndOldOnesAreForgotten) {
    // now is twice the retention window so that now - kPresenceRetentionMs - 1 stays positive.
    const std::int64_t now = kPresenceRetentionMs * 2;
    // One millisecond older than the retention window measured from the later reports, so it is
    // missing from the list even though it was recorded.
    record(R"({"visitorId":"gone"})", now - kPresenceRetentionMs - 1);
    record(R"({"visitorId":"earlier"})", now - 60'000);
    record(R"({"visitorId":"latest"})", now);

    const auto all = visitors();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].visitor_id, "latest");
    EXPECT_EQ(all[1].visitor_id, "earlier");
    // With since = now - 1000, the row seen 60 000 ms before now is filtered out and only latest
    // remains.
    EXPECT_EQ(visitors(now - 1000).size(), 1U);
}

}  // namespace
}  // namespace lumora::api

namespace lumora::testing {
namespace {

// Every response below, success or error, must echo this origin in Access-Control-Allow-Origin.
const httplib::Headers kFromTheApp{{"Origin", "lumora://app"}};

TEST(PresenceHttp, TheAppMayReportFromItsOwnOrigin) {
    LiveService service;
    httplib::Client client = service.client();

    // The preflight a browser sends before a cross-origin JSON POST; it must be answered with 204
    // and must allow POST and the content-type header.
    httplib::Headers preflight_headers{{"Origin", "lumora://app"},
                                       {"Access-Control-Request-Method", "POST"},
                                       {"Access-Control-Request-Headers", "content-type"}};
    const httplib::Result preflight = client.Options("/api/presence", preflight_headers);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "lumora://app");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("content-type"),
              std::string::npos);

    httplib::Headers headers = kFromTheApp;
    // The stored agent must come out exactly kMaxUserAgentChars long and start like the sent one,
    // so the text is cut from its end.
    headers.emplace("User-Agent", "Mozilla/5.0 " + std::string(400, 'u') + " LumoraApp/1.0");
    const httplib::Result sent = client.Post(
        "/api/presence", headers,
        R"({"visitorId":"v-1","email":"ann@example.com","path":"#/","lat":31.23,"lng":121.47,)"
        R"("geoCountry":"CN","place":"中国 · 上海市"})",
        "application/json");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 204);
    EXPECT_EQ(sent->body, "");
    EXPECT_EQ(sent->get_header_value("Access-Control-Allow-Origin"), "lumora://app");

    // The stored IP is the loopback address the test client connects from.
    const auto rows =
        service.store().with([](store::Database& db) { return api::recent_visitors(db, 0, 10); });
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].email, "ann@example.com");
    EXPECT_EQ(rows[0].place, "中国 · 上海市");
    EXPECT_EQ(rows[0].ip, "127.0.0.1");
    EXPECT_EQ(rows[0].user_agent.size(), api::kMaxUserAgentChars);
    EXPECT_TRUE(rows[0].user_agent.starts_with("Mozilla/5.0 uuu"));
}

TEST(PresenceHttp, RefusedReportsAnswerJsonErrors) {
    LiveService service;
    httplib::Client client = service.client();
    // The path padding alone is kMaxPresenceBodyBytes bytes, so the body is over the limit. Apart
    // from its size it would be a valid report whose path parsing cuts, so its 413 comes from size
    // alone.
    const std::string padded =
        R"({"visitorId":"v-1","path":")" + std::string(api::kMaxPresenceBodyBytes, 'p') + R"("})";
    const std::vector<std::pair<std::string, int>> cases{
        {"[]", 400}, {"{", 400}, {R"({"visitorId":"a/b"})", 400}, {padded, 413}};
    for (const auto& [body, status] : cases) {
        const httplib::Result result =
            client.Post("/api/presence", kFromTheApp, body, "application/json");
        ASSERT_TRUE(result);
        // Only the first 40 bytes are printed, since the padded body is huge.
        EXPECT_EQ(result->status, status) << body.substr(0, 40);
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), "lumora://app");
        EXPECT_TRUE(nlohmann::json::parse(result->body).at("error").is_string());
    }
    // None of the refused bodies left a row behind.
    EXPECT_TRUE(service.store()
                    .with([](store::Database& db) { return api::recent_visitors(db, 0, 10); })
                    .empty());
}

// Without demo mode both dev paths answer 404, as if they were not routed at all.
TEST(DevPaths, AreAbsentWithoutDemo) {
    LiveService service;
    httplib::Client client = service.client();
    const httplib::Result session = client.Post(
        "/api/dev/customer-session", R"({"email":"ann@example.com"})", "application/json");
    const httplib::Result presence = client.Get("/api/dev/presence");
    ASSERT_TRUE(session && presence);
    EXPECT_EQ(session->status, 404);
    EXPECT_EQ(presence->status, 404);
}

// The service as --demo runs it, with the account procedures.
class DemoService {
public:
    // dir_ is declared before store_, so it exists when the store path is built from it.
    // Procedures are registered before the service takes the router, and binding to port 0 lets
    // the system pick a free port, which bind returns.
    DemoService() : store_(store::Store::open((dir_.path() / "db").string())) {
        rpc::register_system_procedures(router_);
        shop::register_account_procedures(router_);
        server::ServiceConfig config;
        config.key = test_key();
        config.demo = true;
        service_ = std::make_unique<server::HttpService>(store_, router_, std::move(config));
        port_ = service_->bind("127.0.0.1", 0);
        // serve runs on its own thread so the test can act as the client. The lambda captures
        // this, which is why the class can be neither copied nor moved.
        thread_ = std::thread([this] { service_->serve(); });
    }
    // stop has to come before join, or join would wait on a thread that is still serving.
    ~DemoService() {
        service_->stop();
        thread_.join();
    }
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;
    DemoService(DemoService&&) = delete;
    DemoService& operator=(DemoService&&) = delete;

    // Each client connects to the port chosen at bind time.
    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
    store::Store& store() { return store_; }

private:
    // Declaration order is construction order, so dir_ must precede store_. service_ is destroyed
    // before the router_ and store_ it was built from.
    TempDir dir_;
    store::Store store_;
    rpc::Router router_;
    std::unique_ptr<server::HttpService> service_;
    int port_ = 0;
    std::thread thread_;
};

TEST(DevPaths, ACustomerSessionSignsInAtOnce) {
    DemoService service;
    httplib::Client client = service.client();
    // Capture starts before the requests so that any logging they do is seen.
    const LogCapture logs;

    std::vector<std::string> tokens;
    // Two spellings of one address: both sign in as the same lowercased customer, yet each call
    // returns a fresh token.
    for (const char* email : {"Buyer@Example.com", "buyer@example.com"}) {
        const nlohmann::json body = {{"email", email}};
        const httplib::Result result =
            client.Post("/api/dev/customer-session", body.dump(), "application/json");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
        tokens.push_back(nlohmann::json::parse(result->body).at("sessionToken").get<std::string>());
        EXPECT_TRUE(std::regex_match(tokens.back(), std::regex("[0-9a-f]{64}")));
    }
    EXPECT_NE(tokens[0], tokens[1]);

    const wire::Value input = wire::Value::object({{"sessionToken", wire::Value(tokens[0])}});
    // The first token, issued for the mixed-case spelling, is used to read account.me through the
    // batched GET form.
    const httplib::Result me =
        client.Get("/rpc/account.me?batch=1&input=" + url_encode_component(sealed_inputs({input})));
    ASSERT_TRUE(me);
    const auto elements = open_batch(me->body);
    ASSERT_EQ(elements.size(), 1U);
    ASSERT_TRUE(elements[0].ok);
    EXPECT_EQ(elements[0].value.find("email")->as_text(), "buyer@example.com");

    // A single row shows that the two spellings were folded into one customer.
    const std::int64_t customers = service.store().with([](store::Database& db) {
        store::Statement count = db.prepare("SELECT COUNT(*) FROM customers");
        count.step();
        return count.column_int(0);
    });
    EXPECT_EQ(customers, 1);
    // No token may appear anywhere in the captured log text.
    for (const std::string& token : tokens) {
        EXPECT_EQ(logs.text().find(token), std::string::npos);
    }
}

TEST(DevPaths, ACustomerSessionNeedsAnAddress) {
    DemoService service;
    httplib::Client client = service.client();
    // A non-address, a non-text email, a missing email, a non-object and non-JSON each get 400
    // with a JSON error.
    for (const char* body : {R"({"email":"not-an-address"})", R"({"email":1})", "{}", "[]", "x"}) {
        const httplib::Result result =
            client.Post("/api/dev/customer-session", body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << body;
        EXPECT_TRUE(nlohmann::json::parse(result->body).at("error").is_string());
    }
}

TEST(DevPaths, PresenceListsWhatTheHeartbeatStored) {
    DemoService service;
    httplib::Client client = service.client();
    // Written straight to the store at 1000 and 2000 ms, so the listing order depends on those
    // times alone.
    service.store().with([](store::Database& db) {
        api::record_presence(db, api::parse_presence_report(R"({"visitorId":"first","path":"#/"})"),
                             "UA", "127.0.0.1", 1000);
        api::record_presence(
            db,
            api::parse_presence_report(
                R"({"visitorId":"second","lat":35.68,"lng":139.69,"geoCountry":"JP"})"),
            "UA", "127.0.0.1", 2000);
    });

    const httplib::Result result = client.Get("/api/dev/presence");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    const nlohmann::json visitors = nlohmann::json::parse(result->body).at("visitors");
    ASSERT_EQ(visitors.size(), 2U);
    // Newest first: second, seen at 2000, comes before first.
    EXPECT_EQ(visitors[0].at("visitorId"), "second");
    EXPECT_EQ(visitors[0].at("lat"), 35.68);
    EXPECT_EQ(visitors[0].at("geoCountry"), "JP");
    EXPECT_EQ(visitors[1].at("visitorId"), "first");
    EXPECT_EQ(visitors[1].at("path"), "#/");
    // A report without a position is listed with lat as JSON null.
    EXPECT_TRUE(visitors[1].at("lat").is_null());
    // lastSeen is rendered from milliseconds as UTC ISO 8601; 1000 ms is one second past the
    // epoch.
    EXPECT_EQ(visitors[1].at("lastSeen"), "1970-01-01T00:00:01.000Z");
}

}  // namespace
}  // namespace lumora::testing
