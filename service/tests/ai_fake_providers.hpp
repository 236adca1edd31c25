// A model vendor on 127.0.0.1 for the AI tests, speaking the chat-completions
// format under three base addresses: "fail" answers 500, "ok" answers with
// kFakeAnswer and its token counts, "stream" sends kFakeStream piece by
// piece as server-sent events. It counts the calls each one gets and keeps
// the last request it was sent.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace lumora::testing {

// The text the ok route answers with.
inline const std::string kFakeAnswer = "来自假供应商的回答";
// Sent one event each by the stream route; together they read "Hello, world".
inline constexpr std::array<const char*, 3> kFakeStream{"Hel", "lo, ", "world"};

class FakeProviders {
public:
    // The values index hits_ and the names in base(), so their order must match.
    enum Route { Fail, Ok, Stream };

    // Each route listens at its base address plus "/chat/completions", which is where requests
    // built from base(route) arrive.
    FakeProviders() {
        server_.Post("/fail/v1/chat/completions",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         note(Fail, req);
                         res.status = 500;
                         res.set_content(R"({"error":"boom"})", "application/json");
                     });
        server_.Post(
            "/ok/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
                note(Ok, req);
                const nlohmann::json reply{
                    {"choices", {{{"message", {{"role", "assistant"}, {"content", kFakeAnswer}}}}}},
                    {"usage",
                     {{"prompt_tokens", 12},
                      {"completion_tokens", 5},
                      {"prompt_tokens_details", {{"cached_tokens", 3}}}}}};
                res.set_content(reply.dump(), "application/json");
            });
        server_.Post("/stream/v1/chat/completions", [this](const httplib::Request& req,
                                                           httplib::Response& res) {
            note(Stream, req);
            // The provider writes every event in one call, then done(), so the whole stream goes
            // out on the first pull.
            res.set_chunked_content_provider(
                "text/event-stream", [](std::size_t, httplib::DataSink& sink) {
                    for (const char* piece : kFakeStream) {
                        write(sink, {{"choices", {{{"delta", {{"content", piece}}}}}}});
                    }
                    // The last data event has empty choices and carries the usage, which the
                    // caller test reads back as 7 and 3.
                    write(sink, {{"choices", nlohmann::json::array()},
                                 {"usage", {{"prompt_tokens", 7}, {"completion_tokens", 3}}}});
                    const std::string done = "data: [DONE]\n\n";
                    sink.write(done.data(), done.size());
                    sink.done();
                    return true;
                });
        });
        // Binding before the listen thread starts gives port_ its value at once, so base() works
        // right after construction.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server that is not running yet, and the
        // destructor's join would then wait forever.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~FakeProviders() {
        server_.stop();
        thread_.join();
    }
    FakeProviders(const FakeProviders&) = delete;
    FakeProviders& operator=(const FakeProviders&) = delete;

    std::string base(Route route) const {
        static constexpr std::array<const char*, 3> kNames{"fail", "ok", "stream"};
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + kNames.at(route) + "/v1";
    }
    // hits_ is atomic because handler threads increment it while the test thread reads.
    int hits(Route route) const { return hits_.at(route).load(); }
    nlohmann::json last_body() {
        const std::lock_guard lock(mutex_);
        // Parsing without exceptions turns a body that is not JSON into a discarded value instead
        // of throwing.
        return nlohmann::json::parse(last_body_, nullptr, false);
    }
    std::string last_authorization() {
        const std::lock_guard lock(mutex_);
        return last_authorization_;
    }

private:
    static void write(httplib::DataSink& sink, const nlohmann::json& event) {
        const std::string line = "data: " + event.dump() + "\n\n";
        sink.write(line.data(), line.size());
    }
    // Records the body and Authorization header and counts the hit under the lock, before any
    // response is built.
    void note(Route route, const httplib::Request& req) {
        const std::lock_guard lock(mutex_);
        last_body_ = req.body;
        last_authorization_ = req.get_header_value("Authorization");
        ++hits_.at(route);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::array<std::atomic<int>, 3> hits_{};
    std::mutex mutex_;
    std::string last_body_;
    std::string last_authorization_;
};

}  // namespace lumora::testing
