// Which origins may read answers, as a decision table and over HTTP.
#include "api/cors.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace lumora::api {
namespace {

// One row of the origin table: the name becomes the test's suffix, and "{other}" is also a
// placeholder, standing for the port plus one.
struct OriginCase {
    std::string name;
    std::string origin;  // "{own}" is replaced by http://127.0.0.1:<port>, "{port}" by the port
    bool allowed;
};

// Lets gtest print a failing row by its name.
void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }

std::string fill(std::string text, int port) {
    const std::string own = "http://127.0.0.1:" + std::to_string(port);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"{own}", own},
          std::pair<std::string, std::string>{"{port}", std::to_string(port)},
          std::pair<std::string, std::string>{"{other}", std::to_string(port + 1)}}) {
        // Each search starts again from the front of the text; this ends because no replacement
        // contains the placeholder it replaces.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// Both suites share these rows, so the pure decision and the live service are held to the same
// answers. The refused rows are near misses: a longer app host, a trailing slash, https on the own
// port, and the literal origin "null".
const auto kOrigins = ::testing::Values(
    OriginCase{"InApp", "lumora://app", true}, OriginCase{"OwnLoopback", "{own}", true},
    OriginCase{"OwnLocalhost", "http://localhost:{port}", true},
    OriginCase{"OtherPort", "http://127.0.0.1:{other}", false},
    OriginCase{"InAppLookalike", "lumora://app.evil", false},
    OriginCase{"InAppWithSlash", "lumora://app/", false},
    OriginCase{"HttpsOfOwn", "https://127.0.0.1:{port}", false},
    OriginCase{"Foreign", "https://evil.example", false}, OriginCase{"Null", "null", false});

class CorsDecisions : public ::testing::TestWithParam<OriginCase> {};

TEST_P(CorsDecisions, EchoOnlyAllowedOrigins) {
    // No socket is opened here; the policy is built only from an address and a port.
    const int port = 8787;
    const CorsPolicy policy = CorsPolicy::for_service("127.0.0.1", port);
    const std::string origin = fill(GetParam().origin, port);

    EXPECT_EQ(policy.allows(origin), GetParam().allowed);
    // The lambda returns the value of the first header with exactly that name, or nullopt if there
    // is none.
    const HeaderList headers = policy.headers_for(origin);
    const auto value_of = [&](std::string_view name) -> std::optional<std::string> {
        for (const auto& [key, value] : headers) {
            if (key == name) {
                return value;
            }
        }
        return std::nullopt;
    };
    // Vary: Origin is expected on every answer, allowed or not, so a cache keeps answers for
    // different origins apart.
    EXPECT_EQ(value_of("Vary"), "Origin");
    if (GetParam().allowed) {
        EXPECT_EQ(value_of("Access-Control-Allow-Origin"), origin);
        EXPECT_EQ(value_of("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
        EXPECT_EQ(value_of("Access-Control-Allow-Headers"),
                  "content-type, authorization, idempotency-key");
    } else {
        // A refused origin gets the Vary header and nothing else.
        EXPECT_EQ(headers.size(), 1U);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CorsDecisions, kOrigins,
                         [](const auto& info) { return info.param.name; });

// A request with no Origin header is treated like a refused one: Vary only.
TEST(CorsDecisions, NoOriginHeaderGetsNoCorsHeaders) {
    const CorsPolicy policy = CorsPolicy::for_service("127.0.0.1", 8787);
    EXPECT_EQ(policy.headers_for(std::nullopt), (HeaderList{{"Vary", "Origin"}}));
}

TEST(CorsDecisions, AnotherListenAddressIsItsOwnOrigin) {
    EXPECT_TRUE(CorsPolicy::for_service("::1", 9000).allows("http://[::1]:9000"));
    EXPECT_TRUE(CorsPolicy::for_service("127.0.0.2", 9000).allows("http://127.0.0.2:9000"));
    EXPECT_FALSE(CorsPolicy::for_service("127.0.0.1", 9000).allows("http://127.0.0.2:9000"));
}

// Over HTTP: a plain answer, a preflight, and an error answer (the page must
// be able to read error bodies too).
class CorsOverHttp : public ::testing::TestWithParam<OriginCase> {
protected:
    // One live service is shared by every row of the suite, created before the first and deleted
    // after the last; the rows only read from it.
    static void SetUpTestSuite() { service_ = new lumora::testing::LiveService(); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    static lumora::testing::LiveService* service_;
};
lumora::testing::LiveService* CorsOverHttp::service_ = nullptr;

TEST_P(CorsOverHttp, EveryKindOfAnswerCarriesTheDecision) {
    // The real bound port is used here, so "{own}" names the service's actual origin.
    const std::string origin = fill(GetParam().origin, service_->port());
    const httplib::Headers headers{{"Origin", origin}};
    httplib::Client client = service_->client();

    // A success, an error and a preflight are each checked for the same decision.
    const httplib::Result plain = client.Get("/api/public/runtime-config", headers);
    const httplib::Result missing = client.Get("/api/no-such-path", headers);
    const httplib::Result preflight = client.Options("/rpc/system.ping", headers);
    ASSERT_TRUE(plain && missing && preflight);
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(preflight->status, 204);

    for (const httplib::Result* result : {&plain, &missing, &preflight}) {
        const httplib::Response& res = **result;
        EXPECT_EQ(res.get_header_value("Vary"), "Origin");
        if (GetParam().allowed) {
            EXPECT_EQ(res.get_header_value("Access-Control-Allow-Origin"), origin);
            EXPECT_EQ(res.get_header_value("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
            EXPECT_EQ(res.get_header_value("Access-Control-Allow-Headers"),
                      "content-type, authorization, idempotency-key");
        } else {
            // Over HTTP the answer carries other headers, so a refusal is checked as no header at
            // all that starts with Access-Control-.
            for (const auto& [name, value] : res.headers) {
                EXPECT_FALSE(name.starts_with("Access-Control-")) << name << ": " << value;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CorsOverHttp, kOrigins,
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::api
