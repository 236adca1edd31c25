// Drives a running lumora-service over loopback and prints one JSON line per
// scenario for bench/run.mjs:
//   - the catalogue query (a sealed GET of unifiedProducts.baseProducts) from
//     1, 8 and 32 clients, each on one kept-alive connection or on a fresh
//     connection per request;
//   - a fresh connection's request on an idle service, and again while 64
//     idle kept-alive connections and 16 connections trickling a header are
//     open.
// Every loop is bounded in count and time; only 127.0.0.1 is ever reached.
//
//   service_load --port PORT --key-file FILE
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "raw_http.hpp"
#include "wire/seal.hpp"

namespace {

using lumora::testing::RawConnection;
using Clock = RawConnection::Clock;
using Millis = std::chrono::duration<double, std::milli>;

// One deadline per request, counted from its start and shared by connecting, sending and reading.
constexpr auto kRequestLimit = std::chrono::seconds(5);
// Wall-clock length of each run_clients measurement.
constexpr auto kScenarioTime = std::chrono::seconds(2);
// Fresh connections leave sockets in TIME_WAIT; this keeps a run far from
// running out of local ports.
constexpr int kMaxRequestsPerScenario = 6000;
constexpr int kIdleConnections = 64;
constexpr int kSlowConnections = 16;
// At most this many sequential requests in each probe phase.
constexpr int kProbeRequests = 15;
// Each slow connection gets one more header line per interval.
constexpr auto kTrickleEvery = std::chrono::seconds(2);
// Bounds each probe phase; the trickler outlives it by one request limit.
constexpr auto kCrowdedPhaseLimit = std::chrono::seconds(20);

// Latencies of answered requests in ms, the count of failures, and, set only by run_clients, the
// elapsed seconds.
struct Samples {
    std::vector<double> ms;
    int failed = 0;
    double seconds = 0;
};

// Nearest rank by rounding p·(n−1); for example 4 values at p = 0.5 give index 1.5, which lround
// takes to 2, the third smallest. The vector is a copy, so the caller's order is kept, and an
// empty set gives −1.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const auto index = std::lround(p * static_cast<double>(values.size() - 1));
    return values[static_cast<std::size_t>(index)];
}

// A minimal HTTP/1.1 GET ended by an empty line; close adds Connection: close so the service ends
// the connection after answering.
std::string request_text(int port, const std::string& target, bool close) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nAccept: application/json\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

// The address the page builds for the catalogue: one sealed, undefined input.
std::string catalogue_target(const lumora::wire::Key& key) {
    // A batch of one input under key "0", serialised to JSON before encoding.
    const std::string input = nlohmann::json{{"0", lumora::wire::seal_value({}, key)}}.dump();
    std::string encoded;
    // Only ASCII letters and digits pass; every other byte becomes %XX in uppercase hex, so "{"
    // becomes %7B. hex holds "%", two digits and the terminator.
    for (const unsigned char c : input) {
        if (std::isalnum(c) != 0) {
            encoded.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return "/rpc/unifiedProducts.baseProducts?batch=1&input=" + encoded;
}

// One fresh connection, one request; the time from connecting to the last
// byte of the answer, or nothing.
std::optional<double> fresh_request(int port, const std::string& request) {
    // Taken before connecting, so the connect time is part of the measured latency.
    const auto start = Clock::now();
    const auto deadline = start + kRequestLimit;
    RawConnection connection(port, deadline);
    const std::optional<RawConnection::Answer> answer =
        connection.send(request, deadline) ? connection.read_answer(deadline) : std::nullopt;
    if (!answer || answer->status != 200) {
        return std::nullopt;
    }
    return Millis(Clock::now() - start).count();
}

// `clients` threads asking as fast as answers come, for kScenarioTime.
Samples run_clients(int port, const std::string& target, int clients, bool keep_alive) {
    const std::string request = request_text(port, target, !keep_alive);
    const auto begin = Clock::now();
    const auto stop = begin + kScenarioTime;
    // Shared by all threads: fetch_sub returns the old value, so at most 6000 requests start in a
    // scenario. The time test comes first, so no budget is taken once time is up.
    std::atomic<int> budget = kMaxRequestsPerScenario;
    std::mutex mutex;
    Samples all;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        // Captures by reference; everything captured outlives the threads because they are joined
        // before return.
        threads.emplace_back([&] {
            Samples mine;
            std::optional<RawConnection> connection;
            while (Clock::now() < stop && budget.fetch_sub(1) > 0) {
                const auto start = Clock::now();
                const auto deadline = start + kRequestLimit;
                // Reconnecting happens inside the timed span, so a new connection's setup counts
                // in that request's latency.
                if (!connection || !connection->usable()) {
                    connection.emplace(port, deadline);
                }
                const std::optional<RawConnection::Answer> answer =
                    connection->send(request, deadline) ? connection->read_answer(deadline)
                                                        : std::nullopt;
                const bool ok = answer && answer->status == 200;
                if (ok) {
                    mine.ms.push_back(Millis(Clock::now() - start).count());
                } else {
                    ++mine.failed;
                }
                // A failed request or close mode drops the connection; only a success in
                // keep-alive mode reuses it.
                if (!ok || !keep_alive) {
                    connection.reset();
                }
            }
            // Each thread merges its samples once at the end, so requests in the loop never wait
            // on the lock.
            const std::lock_guard lock(mutex);
            all.ms.insert(all.ms.end(), mine.ms.begin(), mine.ms.end());
            all.failed += mine.failed;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // Measured after the joins, so it includes requests started just before stop, each taking up
    // to kRequestLimit.
    all.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return all;
}

// rps counts only answered requests; p50 and p99 are −1 when none were answered.
nlohmann::json summary(const Samples& samples) {
    return {{"requests", samples.ms.size()},
            {"failed", samples.failed},
            {"rps", static_cast<double>(samples.ms.size()) / samples.seconds},
            {"p50", percentile(samples.ms, 0.5)},
            {"p99", percentile(samples.ms, 0.99)}};
}

Samples probe(int port, const std::string& request, Clock::time_point stop) {
    Samples samples;
    // The stop time is checked before each request, so the last one can end up to kRequestLimit
    // after it.
    for (int i = 0; i < kProbeRequests && Clock::now() < stop; ++i) {
        if (const std::optional<double> ms = fresh_request(port, request)) {
            samples.ms.push_back(*ms);
        } else {
            ++samples.failed;
        }
    }
    return samples;
}

// A fresh connection's request alone, then beside idle and slow connections.
nlohmann::json crowded(int port, const std::string& target) {
    const std::string request = request_text(port, target, true);
    // Measured first, with no other connections to this service open.
    const Samples alone = probe(port, request, Clock::now() + kCrowdedPhaseLimit);

    // A single deadline covers setting up all 80 connections.
    const auto setup_deadline = Clock::now() + kRequestLimit;
    std::vector<std::unique_ptr<RawConnection>> idle;
    const std::string small = request_text(port, "/api/app/version", false);
    for (int i = 0; i < kIdleConnections; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port, setup_deadline));
        // Asked once and never read again: kept alive and idle from the
        // service's side once it has answered.
        idle.back()->send(small, setup_deadline);
    }
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowConnections; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port, setup_deadline));
        // Only the request line is sent, with no blank line after it, so the service keeps waiting
        // for the rest of the header.
        slow.back()->send("GET /api/app/version HTTP/1.1\r\n", setup_deadline);
    }
    std::atomic<bool> done = false;
    std::thread trickler([&] {
        const auto stop = Clock::now() + kCrowdedPhaseLimit + kRequestLimit;
        // Each round adds a numbered header line to every slow connection, each send capped at 100
        // ms.
        for (int line = 0; !done && Clock::now() < stop; ++line) {
            for (auto& connection : slow) {
                connection->send("X-Trickle-" + std::to_string(line) + ": 1\r\n",
                                 Clock::now() + std::chrono::milliseconds(100));
            }
            // Sleeping in 50 ms steps lets the thread see done soon after the probe ends, rather
            // than after a full 2 s.
            for (auto waited = Clock::duration::zero(); !done && waited < kTrickleEvery;
                 waited += std::chrono::milliseconds(50)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    // Gives the service 300 ms to take in the idle and slow connections before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Samples beside = probe(port, request, Clock::now() + kCrowdedPhaseLimit);
    done = true;
    trickler.join();

    // The answered counts are successes only; limit_ms is the per-request limit, 5000, for
    // comparing the medians.
    return {{"scenario", "crowded"},
            {"idle", kIdleConnections},
            {"slow", kSlowConnections},
            {"alone_p50", percentile(alone.ms, 0.5)},
            {"alone_answered", alone.ms.size()},
            {"crowded_p50", percentile(beside.ms, 0.5)},
            {"crowded_answered", beside.ms.size()},
            {"crowded_failed", beside.failed},
            {"limit_ms", Millis(kRequestLimit).count()}};
}

// The flag must be followed by a value, so the last argument is never taken as a flag; the first
// match wins.
std::optional<std::string> value_of(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == flag) {
            return std::string(argv[i + 1]);
        }
    }
    return std::nullopt;
}

int run(int argc, char** argv) {
    const std::optional<std::string> port_text = value_of(argc, argv, "--port");
    const std::optional<std::string> key_file = value_of(argc, argv, "--key-file");
    if (!port_text || !key_file) {
        std::cerr << "usage: service_load --port PORT --key-file FILE\n";
        return 2;
    }
    // atoi yields 0 for text that is not a number.
    const int port = std::atoi(port_text->c_str());
    std::ifstream in(*key_file);
    std::string hex;
    in >> hex;
    const std::string target = catalogue_target(lumora::wire::parse_key(hex));

    // Warm the store's pages and the service's code paths first.
    run_clients(port, target, 1, true);

    // Six summary lines, keep-alive first, for 1, 8 and 32 clients each, then one crowded line.
    for (const bool keep_alive : {true, false}) {
        for (const int clients : {1, 8, 32}) {
            nlohmann::json line = summary(run_clients(port, target, clients, keep_alive));
            line["scenario"] = keep_alive ? "keep-alive" : "close";
            line["clients"] = clients;
            std::cout << line.dump() << std::endl;
        }
    }
    std::cout << crowded(port, target).dump() << std::endl;
    return 0;
}

}  // namespace

// Any std::exception escaping run is printed and gives exit code 1; missing flags give 2.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "service_load: " << e.what() << "\n";
        return 1;
    }
}
