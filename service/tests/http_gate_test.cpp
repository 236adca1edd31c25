// What is refused before any handler runs: another Host, a write from a
// foreign origin, a body that is not JSON where JSON is expected, and a body
// announced too large.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "api/presence.hpp"
#include "raw_http.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

using Clock = RawConnection::Clock;
using std::chrono::seconds;

// "{port}" and "{other}" stand for the service's port and another one.
std::string with_ports(std::string text, int port) {
    // The two marks are replaced in turn. "{other}" becomes port − 1, or 2 when the port is 1, so
    // it always differs from the port and stays positive. For example, port 8080 makes it 8079.
    for (const auto& [mark, value] :
         {std::pair{"{port}", port}, std::pair{"{other}", port == 1 ? 2 : port - 1}}) {
        // Each search starts again from the beginning of the text. This ends because the inserted
        // digits can never contain the mark.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, std::string_view(mark).size(), std::to_string(value));
        }
    }
    return text;
}

// Connecting, sending and reading all share one ten-second deadline. A failed read gives a default
// Answer, so the status check fails instead of the test crashing.
RawConnection::Answer exchange(int port, const std::string& request) {
    const auto deadline = Clock::now() + seconds(10);
    RawConnection connection(port, deadline);
    EXPECT_TRUE(connection.send(request, deadline));
    return connection.read_answer(deadline).value_or(RawConnection::Answer{});
}

// host_line goes verbatim between the request line and the Accept header, so it must end in CRLF
// itself or be empty.
struct HostCase {
    std::string name;
    std::string host_line;  // "" for none
    int status;
};

// Lets the test runner print a case by its name instead of its bytes.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class Hosts : public ::testing::TestWithParam<HostCase> {};

// Both a plain path and an /rpc path are tried, so the Host check must hold before either kind of
// routing.
TEST_P(Hosts, MustNameThisService) {
    LiveService service;
    for (const std::string target : {"/api/app/version", "/rpc/system.ping?batch=1"}) {
        const RawConnection::Answer answer =
            exchange(service.port(), "GET " + target + " HTTP/1.1\r\n" +
                                         with_ports(GetParam().host_line, service.port()) +
                                         "Accept: */*\r\n\r\n");
        EXPECT_EQ(answer.status, GetParam().status) << target;
        if (GetParam().status == 421) {
            // Not for this service at all: plain JSON even under /rpc.
            EXPECT_EQ(nlohmann::json::parse(answer.body),
                      nlohmann::json({{"error", "请求的主机名不是本服务"}}));
        }
    }
}

// Accepted: the loopback address, localhost in any letter case, and the IPv6 loopback, each with
// the service's own port. A different name, a subdomain of localhost, or a wrong, missing or
// non-numeric port gets 421. A missing or repeated Host is a malformed request and gets 400
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, Hosts,
    ::testing::Values(HostCase{"OwnAddress", "Host: 127.0.0.1:{port}\r\n", 200},
                      HostCase{"Localhost", "Host: localhost:{port}\r\n", 200},
                      HostCase{"LocalhostInCapitals", "Host: LOCALHOST:{port}\r\n", 200},
                      HostCase{"Ipv6Loopback", "Host: [::1]:{port}\r\n", 200},
                      HostCase{"ReboundName", "Host: evil.example:{port}\r\n", 421},
                      HostCase{"SubdomainOfLocalhost", "Host: a.localhost:{port}\r\n", 421},
                      HostCase{"OtherPort", "Host: 127.0.0.1:{other}\r\n", 421},
                      HostCase{"NoPort", "Host: 127.0.0.1\r\n", 421},
                      HostCase{"PortNotANumber", "Host: 127.0.0.1:x{port}\r\n", 421},
                      HostCase{"Missing", "", 400},
                      HostCase{"Twice", "Host: 127.0.0.1:{port}\r\nHost: evil.example\r\n", 400}),
    [](const auto& info) { return info.param.name; });

// An empty origin means no Origin header is sent. content_type is passed as the POST's content
// type.
struct WriteCase {
    std::string name;
    std::string origin;  // "" for none
    std::string content_type;
    int status;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writes : public ::testing::TestWithParam<WriteCase> {};

// A presence report is a write anyone could try: it lands in the store.
TEST_P(Writes, FromElsewhereChangeNothing) {
    const WriteCase& c = GetParam();
    LiveService service;
    httplib::Headers headers;
    // With the header left out entirely, the "" rows show how a request without any origin is
    // judged: by content type alone.
    if (!c.origin.empty()) {
        headers.emplace("Origin", with_ports(c.origin, service.port()));
    }
    const httplib::Result result = service.client().Post(
        "/api/presence", headers, R"({"visitorId":"v-1","path":"#/"})", c.content_type);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // The store is read after the answer. Exactly one row after a 204 and none otherwise shows
    // that a refused write never reaches the store.
    const std::size_t rows =
        service.store()
            .with([](store::Database& db) { return api::recent_visitors(db, 0, 10); })
            .size();
    EXPECT_EQ(rows, c.status == 204 ? 1U : 0U);
    // Every refusal carries a JSON object whose "error" member is text.
    if (c.status != 204) {
        EXPECT_TRUE(nlohmann::json::parse(result->body).at("error").is_string());
    }
}

// A foreign origin gets 403 whatever the content type, as do the opaque "null" origin and the
// service's own host and port under https. The app's scheme and the service's own http origin
// pass, and charset parameters are accepted. Without an Origin header, text/plain gets 415 while
// JSON passes.
INSTANTIATE_TEST_SUITE_P(
    Table, Writes,
    ::testing::Values(
        WriteCase{"ForeignPlainText", "http://evil.example", "text/plain", 403},
        WriteCase{"ForeignForm", "http://evil.example", "application/x-www-form-urlencoded", 403},
        WriteCase{"ForeignJson", "http://evil.example", "application/json", 403},
        WriteCase{"OpaqueOrigin", "null", "text/plain", 403},
        WriteCase{"OwnPortOtherScheme", "https://127.0.0.1:{port}", "application/json", 403},
        WriteCase{"NoOriginPlainText", "", "text/plain", 415},
        WriteCase{"TheAppJson", "lumora://app", "application/json", 204},
        WriteCase{"OwnOriginJsonWithCharset", "http://127.0.0.1:{port}",
                  "application/json; charset=utf-8", 204},
        WriteCase{"NoOriginJson", "", "application/json", 204}),
    [](const auto& info) { return info.param.name; });

// The same two refusals under /rpc answer sealed error objects. A foreign origin gets 403 with
// FORBIDDEN. A missing origin with text/plain gets 415 with BAD_REQUEST.
TEST(Writes, ToRpcAreRefusedTheSameWayInSealedForm) {
    LiveService service;
    const std::string body = sealed_inputs({wire::Value("x")});
    const httplib::Result foreign = service.client().Post(
        "/rpc/test.save?batch=1", {{"Origin", "http://evil.example"}}, body, "application/json");
    const httplib::Result plain =
        service.client().Post("/rpc/test.save?batch=1", body, "text/plain");
    ASSERT_TRUE(foreign && plain);
    EXPECT_EQ(foreign->status, 403);
    EXPECT_EQ(error_parts(open_whole_error(foreign->body)).name, "FORBIDDEN");
    EXPECT_EQ(plain->status, 415);
    EXPECT_EQ(error_parts(open_whole_error(plain->body)).name, "BAD_REQUEST");
}

// A body far beyond what the service takes, announced and never sent: the
// refusal comes at once, not after waiting for the body (whose deadline is
// here longer than the client waits).
TEST(Writes, AnAnnouncedOversizedBodyIsRefusedBeforeItIsSent) {
    // The body deadline of 60 seconds is longer than exchange's 10. A service that waited for the
    // body would leave the read timing out, so only an immediate refusal passes.
    server::ConnectionLimits limits;
    limits.body_deadline = seconds(60);
    LiveService service(std::nullopt, limits);
    // Tried both with and without Expect: 100-continue. The announced length of ten billion bytes
    // is never followed by any body bytes.
    for (const std::string expect : {"Expect: 100-continue\r\n", ""}) {
        const RawConnection::Answer answer = exchange(
            service.port(),
            "POST /api/presence HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service.port()) +
                "\r\nContent-Type: application/json\r\n"
                "Content-Length: 10000000000\r\n" +
                expect + "\r\n");
        // The first answer is the refusal: no 100 Continue before it.
        EXPECT_EQ(answer.status, 413) << expect;
        // The refusal is plain JSON with a fixed message, not a sealed error, because
        // /api/presence is a plain path.
        EXPECT_EQ(nlohmann::json::parse(answer.body), nlohmann::json({{"error", "请求体过大"}}));
    }
}

}  // namespace
}  // namespace lumora::testing
