// The statuses the HTTP layer answers by itself, each written the way its
// path answers: a plain JSON error on plain paths, a sealed one under /rpc.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "raw_http.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

using std::chrono::seconds;

// One LiveService serves every test in a suite. It is created in SetUpTestSuite and deleted in
// TearDownTestSuite, so a test must not leave state that another test depends on.
class HttpStatuses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = new LiveService(); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    // The answer to `request` sent as it stands.
    static RawConnection::Answer exchange(const std::string& request) {
        // Connecting, sending and reading share one ten-second deadline. A failed read yields a
        // default Answer, so assertions fail instead of crashing.
        const auto deadline = RawConnection::Clock::now() + seconds(10);
        RawConnection connection(service_->port(), deadline);
        EXPECT_TRUE(connection.send(request, deadline));
        return connection.read_answer(deadline).value_or(RawConnection::Answer{});
    }

    static LiveService* service_;
};
// Stays null outside a running suite.
LiveService* HttpStatuses::service_ = nullptr;

// The request target is path followed by "?q=" and length copies of 'a'.
struct LongAddress {
    std::string name;
    std::string path;
    std::size_t length;
};

void PrintTo(const LongAddress& c, std::ostream* os) { *os << c.name; }

class TooLongAddresses : public HttpStatuses, public ::testing::WithParamInterface<LongAddress> {};

TEST_P(TooLongAddresses, Answer414InTheirPathsWay) {
    const LongAddress& c = GetParam();
    // For "/nowhere" with 20000, the target is 8 + 3 + 20000 = 20011 characters.
    const std::string target = c.path + "?q=" + std::string(c.length, 'a');
    // The capture starts before the request so that the log line for this request is caught.
    const LogCapture logs;
    const RawConnection::Answer answer = exchange(get_request(service_->port(), target));
    EXPECT_EQ(answer.status, 414);
    // Logged by method and path, though the library never parsed them (the
    // line is written just after the answer).
    const std::string line = "GET " + c.path + " 414";
    const std::string text = logs.text_once(line);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(answer.field("Content-Type"), "application/json");
    // The /rpc prefix alone decides the body's form. Content-Type is application/json either way.
    if (c.path.starts_with("/rpc/")) {
        EXPECT_EQ(error_parts(open_whole_error(answer.body)).name, "PAYLOAD_TOO_LARGE");
    } else {
        EXPECT_EQ(nlohmann::json::parse(answer.body), nlohmann::json({{"error", "请求地址过长"}}));
    }
}

// "/nowhere" still gets 414, not 404, so the length check comes before routing.
INSTANTIATE_TEST_SUITE_P(
    Table, TooLongAddresses,
    ::testing::Values(LongAddress{"Plain", "/api/app/version", 20000},
                      // Far longer than the connection keeps of a request line.
                      LongAddress{"PlainHuge", "/api/app/version", 200000},
                      LongAddress{"Unknown", "/nowhere", 20000},
                      LongAddress{"Rpc", "/rpc/system.ping", 200000}),
    [](const auto& info) { return info.param.name; });

// allow is the expected Allow header. It is empty in the 404 rows.
struct MethodCase {
    std::string name;
    std::string method;
    std::string target;
    int status;
    std::string allow;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class Methods : public HttpStatuses, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(Methods, AWrongOneNamesTheRightOnes) {
    const MethodCase& c = GetParam();
    // Every request carries the same two-byte JSON body "{}" with a matching length, so a refusal
    // cannot come from a missing or broken body.
    const RawConnection::Answer answer =
        exchange(c.method + " " + c.target +
                 " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service_->port()) +
                 "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.field("Allow"), c.allow);
    if (c.target.starts_with("/rpc/")) {
        EXPECT_EQ(error_parts(open_whole_error(answer.body)).name, "METHOD_NOT_SUPPORTED");
    } else {
        EXPECT_TRUE(nlohmann::json::parse(answer.body).at("error").is_string());
    }
}

// Allow names what each kind of path takes: "POST, OPTIONS" for write paths, "GET, HEAD, OPTIONS"
// for read paths, and "GET, POST, OPTIONS" for /rpc. An unknown path answers 404 whatever the
// method, not 405.
INSTANTIATE_TEST_SUITE_P(
    Table, Methods,
    ::testing::Values(
        MethodCase{"GetOfAPostPath", "GET", "/api/presence", 405, "POST, OPTIONS"},
        MethodCase{"PutOfAPostPath", "PUT", "/api/presence", 405, "POST, OPTIONS"},
        MethodCase{"PostOfAGetPath", "POST", "/api/app/version", 405, "GET, HEAD, OPTIONS"},
        MethodCase{"DeleteOfAGetPath", "DELETE", "/api/public/runtime-config", 405,
                   "GET, HEAD, OPTIONS"},
        MethodCase{"PostOfTheGeocoder", "POST", "/data/reverse-geocode-client", 405,
                   "GET, HEAD, OPTIONS"},
        MethodCase{"PutOfRpc", "PUT", "/rpc/system.ping?batch=1", 405, "GET, POST, OPTIONS"},
        MethodCase{"DeleteOfNoPath", "DELETE", "/api/nothing", 404, ""},
        MethodCase{"PostOfNoPath", "POST", "/api/nothing", 404, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::testing
