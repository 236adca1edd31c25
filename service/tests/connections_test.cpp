// Connections over real loopback sockets: many open at once, idle or slow,
// a burst before the service accepts, requests back to back on one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "raw_http.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

using Clock = RawConnection::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

Clock::time_point in(Clock::duration d) { return Clock::now() + d; }

// Connections that send a request line and then one more header line every
// `every`, `lines` times, unless the service closes them first.
class Tricklers {
public:
    Tricklers(int port, int count, milliseconds every, int lines) {
        for (int i = 0; i < count; ++i) {
            connections_.push_back(std::make_unique<RawConnection>(port, in(seconds(5))));
            connections_.back()->send("GET /api/app/version HTTP/1.1\r\n", in(seconds(1)));
        }
        thread_ = std::thread([this, every, lines] {
            for (int line = 0; line < lines && !cut_; ++line) {
                for (auto& c : connections_) {
                    // Waiting here for the service to close the connection
                    // doubles as the pause between lines.
                    if (!c->send("X-Line-" + std::to_string(line) + ": 1\r\n", in(seconds(1))) ||
                        c->closed_by_service(in(every / connections_.size()))) {
                        cut_ = true;
                    }
                }
            }
            done_ = true;
        });
    }
    ~Tricklers() { finish(); }
    Tricklers(const Tricklers&) = delete;
    Tricklers& operator=(const Tricklers&) = delete;
    Tricklers(Tricklers&&) = delete;
    Tricklers& operator=(Tricklers&&) = delete;

    bool done() const { return done_; }
    // Whether the service closed a connection before it had sent every line.
    bool cut() {
        finish();
        return cut_;
    }

private:
    void finish() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::atomic<bool> cut_ = false;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(Connections, IdleAndSlowConnectionsKeepNoOneWaiting) {
    LiveService service;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<RawConnection>(service.port(), in(seconds(5))));
        ASSERT_TRUE(
            idle.back()->send(get_request(service.port(), "/api/app/version"), in(seconds(5))));
        const auto answer = idle.back()->read_answer(in(seconds(5)));
        ASSERT_TRUE(answer);
        ASSERT_TRUE(idle.back()->usable());  // kept alive, and idle from now on
    }
    // Sixteen headers trickled for seven and a half seconds, within the
    // header deadline: they stay open the whole time, and one request has
    // ample time to be answered beside them even on a loaded machine.
    Tricklers slow(service.port(), 16, milliseconds(500), 15);

    httplib::Client client = service.client();
    client.set_read_timeout(seconds(15));
    const httplib::Result result = client.Get("/api/public/runtime-config");
    const bool still_trickling = !slow.done();

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(still_trickling) << "answered only once the slow connections had finished";
    EXPECT_FALSE(slow.cut());
}

TEST(Connections, AHeaderTrickledPastItsDeadlineIsCutOff) {
    server::ConnectionLimits limits;
    limits.header_deadline = seconds(1);
    LiveService service(std::nullopt, limits);
    // A line every 200 ms never leaves a read waiting long, yet the header
    // would take ten seconds in all.
    Tricklers slow(service.port(), 1, milliseconds(200), 50);
    EXPECT_TRUE(slow.cut());
}

TEST(Connections, AnIdleConnectionIsClosedAfterTheKeepAliveTime) {
    server::ConnectionLimits limits;
    limits.keep_alive_idle = seconds(1);
    LiveService service(std::nullopt, limits);
    RawConnection connection(service.port(), in(seconds(5)));
    ASSERT_TRUE(connection.send(get_request(service.port(), "/api/app/version"), in(seconds(5))));
    const auto answer = connection.read_answer(in(seconds(5)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->field("Keep-Alive"), "timeout=1, max=1000");
    EXPECT_TRUE(connection.closed_by_service(in(seconds(4))));
}

TEST(Connections, ABurstBeforeServingWaitsInTheBacklog) {
    TempDir dir;
    store::Store store = store::Store::open((dir.path() / "db").string());
    rpc::Router router;
    server::ServiceConfig config;
    config.key = test_key();
    server::HttpService service(store, router, std::move(config));
    const int port = service.bind("127.0.0.1", 0);

    // Nothing accepts yet: every handshake the kernel completes waits in the
    // listen backlog, and the rest are not answered at all.
    std::vector<std::unique_ptr<RawConnection>> burst;
    const auto deadline = in(seconds(3));
    int connected = 0;
    for (int i = 0; i < 200; ++i) {
        burst.push_back(std::make_unique<RawConnection>(port, deadline));
        connected += burst.back()->usable() ? 1 : 0;
    }
    EXPECT_EQ(connected, 200);

    std::thread serving([&service] { service.serve(); });
    int answered = 0;
    for (auto& c : burst) {
        const auto answer = c->send(get_request(port, "/api/app/version"), in(seconds(5)))
                                ? c->read_answer(in(seconds(5)))
                                : std::nullopt;
        answered += answer && answer->status == 200 ? 1 : 0;
    }
    service.stop();
    serving.join();
    EXPECT_EQ(answered, connected);
}

TEST(Connections, RequestsBackToBackAreAnsweredInTurn) {
    LiveService service;
    const std::string body = sealed_inputs({wire::Value("第一")});
    const std::string requests =
        "POST /rpc/test.save?batch=1 HTTP/1.1\r\nHost: 127.0.0.1:" +
        std::to_string(service.port()) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body + get_request(service.port(), "/api/public/runtime-config") +
        get_request(service.port(), "/rpc/system.ping?batch=1");
    RawConnection connection(service.port(), in(seconds(5)));
    ASSERT_TRUE(connection.send(requests, in(seconds(5))));

    const auto saved = connection.read_answer(in(seconds(5)));
    const auto config = connection.read_answer(in(seconds(5)));
    const auto ping = connection.read_answer(in(seconds(5)));
    ASSERT_TRUE(saved && config && ping);
    EXPECT_EQ(open_batch(saved->body).at(0).value.as_text(), "第一");
    EXPECT_EQ(nlohmann::json::parse(config->body), published_config());
    EXPECT_TRUE(open_batch(ping->body).at(0).ok);
    EXPECT_TRUE(connection.usable());
}

}  // namespace
}  // namespace lumora::testing
