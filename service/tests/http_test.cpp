// The RPC endpoint and the plain paths over real HTTP on loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "store/settings.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

// A fixture member is built anew for each test, so settings written by one test never reach
// another.
class ServiceHttp : public ::testing::Test {
protected:
    LiveService service_;
};

TEST_F(ServiceHttp, AQueryBatchTravelsByGet) {
    // Non-ASCII text and a negative fraction check that both survive the trip through a GET query.
    const wire::Value payload =
        wire::Value::object({{"q", wire::Value("万特利 ✓")}, {"n", wire::Value(-0.5)}});
    // Procedure names are joined by commas and inputs are matched by position: system.ping gets an
    // undefined input and test.echo gets the payload.
    const httplib::Result result =
        service_.query("system.ping,test.echo", {wire::Value(), payload});

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    // One element per procedure, in request order. ping answers ok and a Date, and echo must
    // return a graph equal to its input.
    const auto elements = open_batch(result->body);
    ASSERT_EQ(elements.size(), 2U);
    ASSERT_TRUE(elements[0].ok);
    EXPECT_TRUE(elements[0].value.find("ok")->as_bool());
    EXPECT_TRUE(elements[0].value.find("time")->is(wire::Kind::Date));
    ASSERT_TRUE(elements[1].ok);
    EXPECT_TRUE(same_graph(elements[1].value, payload));
}

TEST_F(ServiceHttp, AMutationBatchTravelsByPost) {
    // A mutation goes by POST. test.save answers with the text it was given.
    const httplib::Result result = service_.mutate("test.save", {wire::Value("订单")});

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const auto elements = open_batch(result->body);
    ASSERT_EQ(elements.size(), 1U);
    ASSERT_TRUE(elements[0].ok);
    EXPECT_EQ(elements[0].value.as_text(), "订单");
}

TEST_F(ServiceHttp, ProcedureNamesMayArriveEncoded) {
    // A comma encoded as %2C in the path still splits two procedures. Their sealed inputs are
    // URL-encoded into the input parameter.
    const httplib::Result result =
        service_.client().Get("/rpc/system.ping%2Csystem.ping?batch=1&input=" +
                              url_encode_component(sealed_inputs({wire::Value(), wire::Value()})));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(open_batch(result->body).size(), 2U);
}

TEST_F(ServiceHttp, AFailedCallSetsTheStatusButTheBodyStaysAnArray) {
    // One unknown procedure sets the whole response to 404, while the known one beside it still
    // succeeds.
    const httplib::Result result = service_.query("system.ping,no.such", {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    const auto elements = open_batch(result->body);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_TRUE(elements[0].ok);
    EXPECT_EQ(error_parts(elements[1].value).name, "NOT_FOUND");
}

// Requests the HTTP layer or the endpoint refuses as a whole.
struct RefusedCase {
    // code is the expected error name in the sealed body. body is only sent for POST and PUT.
    std::string name;
    std::string method;
    std::string target;
    std::string body;
    std::string code;
    int status;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ServiceHttpRefusals : public ServiceHttp,
                            public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ServiceHttpRefusals, AnswerOneSealedErrorObject) {
    const RefusedCase& c = GetParam();
    httplib::Client client = service_.client();
    // Any method other than GET, POST or PUT falls through to DELETE.
    const httplib::Result result = [&] {
        if (c.method == "GET") {
            return client.Get(c.target);
        }
        if (c.method == "POST") {
            return client.Post(c.target, c.body, "application/json");
        }
        if (c.method == "PUT") {
            return client.Put(c.target, c.body, "application/json");
        }
        return client.Delete(c.target);
    }();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // A refusal is one sealed error object, not a batch array, and it must carry a non-empty
    // message.
    const ErrorParts parts = error_parts(open_whole_error(result->body));
    EXPECT_EQ(parts.name, c.code);
    EXPECT_FALSE(parts.message.empty());
}

// Input that is not JSON ("{nope") gives PARSE_ERROR, while JSON that is not an object ("[]")
// gives BAD_REQUEST. A missing or non-"1" batch flag and an empty procedure list give BAD_REQUEST.
// A 5 MiB body gets 413 and a 20000-character query gets 414, both named PAYLOAD_TOO_LARGE.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceHttpRefusals,
    ::testing::Values(
        RefusedCase{"InputNotJson", "GET", "/rpc/system.ping?batch=1&input=%7Bnope", "",
                    "PARSE_ERROR", 400},
        RefusedCase{"InputNotObject", "GET", "/rpc/system.ping?batch=1&input=%5B%5D", "",
                    "BAD_REQUEST", 400},
        RefusedCase{"NoBatchFlag", "GET", "/rpc/system.ping?input=%7B%7D", "", "BAD_REQUEST", 400},
        RefusedCase{"BatchFlagNotOne", "GET", "/rpc/system.ping?batch=true", "", "BAD_REQUEST",
                    400},
        RefusedCase{"BodyNotJson", "POST", "/rpc/test.save?batch=1", "<xml/>", "PARSE_ERROR", 400},
        RefusedCase{"NoProcedures", "GET", "/rpc?batch=1", "", "BAD_REQUEST", 400},
        RefusedCase{"Put", "PUT", "/rpc/test.save?batch=1", "{}", "METHOD_NOT_SUPPORTED", 405},
        RefusedCase{"Delete", "DELETE", "/rpc/test.save?batch=1", "", "METHOD_NOT_SUPPORTED", 405},
        RefusedCase{"BodyTooLarge", "POST", "/rpc/test.save?batch=1",
                    std::string(std::size_t{5} * 1024 * 1024, ' '), "PAYLOAD_TOO_LARGE", 413},
        RefusedCase{"AddressTooLong", "GET",
                    "/rpc/system.ping?batch=1&input=" + std::string(20000, 'a'), "",
                    "PAYLOAD_TOO_LARGE", 414}),
    [](const auto& info) { return info.param.name; });

TEST_F(ServiceHttp, ANearlyFullAddressIsStillAnswered) {
    // Many calls in one GET: the path alone is several kilobytes.
    std::string paths = "system.ping";
    // The path is 5 + 11 + 600 × 12 = 7216 characters, well under the length whose 20000-character
    // form gets 414.
    for (int i = 0; i < 600; ++i) {
        paths += ",system.ping";
    }
    const httplib::Result result = service_.client().Get("/rpc/" + paths + "?batch=1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(open_batch(result->body).size(), 601U);
}

// The setting is changed through the store between two reads with no restart, so the published
// config cannot have been fixed at startup.
TEST_F(ServiceHttp, RuntimeConfigFollowsTheSetting) {
    httplib::Client client = service_.client();
    const httplib::Result before = client.Get("/api/public/runtime-config");
    service_.store().with(
        [](store::Database& db) { store::put_setting(db, "customer_service_enabled", "false"); });
    const httplib::Result after = client.Get("/api/public/runtime-config");

    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->status, 200);
    EXPECT_EQ(before->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(before->body), published_config());
    EXPECT_EQ(nlohmann::json::parse(after->body),
              published_config({{"customerServiceEnabled", false}}));
}

TEST_F(ServiceHttp, AppVersionAnswersTheReleaseRecord) {
    // Only version and downloads are set. The downloads setting is stored as JSON text and
    // answered as a parsed object.
    service_.store().with([](store::Database& db) {
        store::put_setting(db, "app_version", "1.7.4");
        store::put_setting(db, "app_downloads", R"({"macos":"/downloads/Lumora-1.7.4.dmg"})");
    });
    const httplib::Result result = service_.client().Get("/api/app/version");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const nlohmann::json body = nlohmann::json::parse(result->body);
    EXPECT_EQ(body.at("version"), "1.7.4");
    EXPECT_EQ(body.at("downloads"), nlohmann::json({{"macos", "/downloads/Lumora-1.7.4.dmg"}}));
    // Release settings that were never written come back as an empty object and an empty string.
    EXPECT_EQ(body.at("versions"), nlohmann::json::object());
    EXPECT_EQ(body.at("notes"), "");
}

TEST_F(ServiceHttp, UnknownPlainPathsAreJson404s) {
    httplib::Client client = service_.client();
    // The rejected paths cover a GET and a POST under /api, the bare "/api", and a non-API page
    // path, all with the same JSON 404.
    for (const httplib::Result& result :
         {client.Get("/api/orders/nothing"), client.Post("/api/nope", "{}", "application/json"),
          client.Get("/api"), client.Get("/no-page-configured")}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(nlohmann::json::parse(result->body), nlohmann::json({{"error", "未找到"}}));
    }
}

TEST_F(ServiceHttp, TheLogNamesRequestsButNeverTheirInputsOrTokens) {
    // The capture covers an echo call whose input is "private" and a GET carrying a bearer token.
    const LogCapture logs;
    ASSERT_TRUE(service_.query("test.echo", {wire::Value("private")}));
    const httplib::Headers auth{{"authorization", "Bearer tok-9f8e7d"}};
    ASSERT_TRUE(service_.client().Get("/api/public/runtime-config", auth));

    // The first call waits for the rpc line. The second waits for the later runtime-config line,
    // so its text holds both requests.
    logs.text_once("GET /rpc/test.echo");
    const std::string text = logs.text_once("GET /api/public/runtime-config");
    EXPECT_NE(text.find("GET /rpc/test.echo 200"), std::string::npos) << text;
    EXPECT_EQ(text.find("input"), std::string::npos) << text;
    // No run of 32 lowercase hex characters may appear anywhere in the log.
    EXPECT_FALSE(std::regex_search(text, std::regex("[0-9a-f]{32}"))) << text;
    EXPECT_EQ(text.find("tok-9f8e7d"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumora::testing
