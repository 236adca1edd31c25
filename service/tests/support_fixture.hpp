// The chat tests' shop: the customer-service procedures beside the shop's
// own, a clock the test moves, and ways to read conversations and to talk
// to the chat's plain paths.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shop/customers.hpp"
#include "shop/support_procedures.hpp"
#include "shop/support_runtime.hpp"
#include "shop/support_sessions.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {

// A role and its text, as a conversation reads.
using Line = std::pair<std::string, std::string>;

struct SseEvent {
    std::string name;
    nlohmann::json data;

    // Defaulted equality lets whole event vectors be compared in one EXPECT_EQ.
    bool operator==(const SseEvent&) const = default;
};

// The complete events in a text/event-stream body ("event:" and "data:"
// lines, events ended by a blank line).
inline std::vector<SseEvent> parse_events(std::string_view body) {
    // Only blocks ended by a blank line are taken, and trailing text without "\n\n" is dropped as
    // incomplete. For example, "event: delta\ndata: {\"text\":\"hi\"}\n\n" yields one event named
    // delta whose data is {"text":"hi"}.
    std::vector<SseEvent> events;
    for (std::size_t end = body.find("\n\n"); end != std::string_view::npos;
         end = body.find("\n\n")) {
        const std::string_view block = body.substr(0, end);
        body.remove_prefix(end + 2);
        // With no event line the name stays "message", the stream default. With no data line the
        // data stays JSON null.
        SseEvent event{"message", nullptr};
        for (std::size_t at = 0; at < block.size();) {
            // When the last line has no newline, find returns npos and min clamps it to the block
            // end.
            const std::size_t eol = std::min(block.find('\n', at), block.size());
            const std::string_view line = block.substr(at, eol - at);
            if (line.starts_with("event: ")) {
                event.name = line.substr(7);
            } else if (line.starts_with("data: ")) {
                // Each data line replaces the previous one, and text that is not JSON makes parse
                // throw.
                event.data = nlohmann::json::parse(line.substr(6));
            }
            at = eol + 1;
        }
        events.push_back(std::move(event));
    }
    return events;
}

// The text of the delta events, put together.
inline std::string delta_text(const std::vector<SseEvent>& events) {
    std::string text;
    for (const SseEvent& event : events) {
        if (event.name == "delta") {
            // at() throws if a delta event has no text member.
            text += event.data.at("text").get<std::string>();
        }
    }
    return text;
}

// Holds a stream between two pieces until the test opens it. The wait has a
// far deadline only so that a broken test ends instead of hanging.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers an open() that came before wait() and also spurious wakeups. After
        // 20 seconds the call returns whether or not the gate opened.
        opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }
    void open() {
        {
            // open_ is set under the lock so a waiter cannot check it and then miss the notify.
            // The notify happens after the lock is released.
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class SupportTest : public ::testing::Test {
protected:
    // This body runs after shop_ and support_ are built. Routing the runtime's clock to the
    // harness lets tests move time for the chat, and registration adds the chat procedures to the
    // same router the shop uses.
    SupportTest() {
        support_->clock = [this] { return shop_.now(); };
        shop::register_support_procedures(shop_.router(), support_);
    }

    wire::Value call(const std::string& procedure, const wire::Value& input) {
        // Every chat procedure lives under the "customerService." prefix.
        return shop_.call("customerService." + procedure, input);
    }
    ShopHarness::Refusal refusal(const std::string& procedure, const wire::Value& input) {
        return shop_.refusal("customerService." + procedure, input);
    }

    // ensureSession; members left out when not given.
    wire::Value ensure(std::optional<std::string> id, std::optional<std::string> email,
                       const std::string& locale = "zh",
                       std::optional<std::string> token = std::nullopt) {
        // locale is always sent. The session id, email and token are added only when given, so
        // tests can check how the service handles each one being absent.
        std::vector<std::pair<std::string, wire::Value>> members{{"locale", wire::Value(locale)}};
        if (id) {
            members.emplace_back("sessionId", wire::Value(*id));
        }
        if (email) {
            members.emplace_back("email", wire::Value(*email));
        }
        if (token) {
            members.emplace_back("sessionToken", wire::Value(*token));
        }
        return call("ensureSession", input_object(std::move(members)));
    }
    std::string new_session(std::optional<std::string> email = std::nullopt,
                            const std::string& locale = "zh") {
        // Starts a fresh session, since no id is passed, and returns the id the service assigned.
        return ensure(std::nullopt, std::move(email), locale).find("sessionId")->as_text();
    }

    static wire::Value session_input(const std::string& id,
                                     std::vector<std::pair<std::string, wire::Value>> more = {}) {
        // The session id is appended to whatever members the caller passed.
        more.emplace_back("sessionId", wire::Value(id));
        return input_object(std::move(more));
    }

    void say(const std::string& id, const std::string& text) {
        call("sendMessage", session_input(id, {{"content", wire::Value(text)}}));
    }

    wire::Value poll(const std::string& id) {
        // Asking from id 0 returns the whole conversation, so every helper built on this sees all
        // messages.
        return call("poll", session_input(id, {{"sinceId", wire::Value(0)}}));
    }
    std::string status(const std::string& id) { return poll(id).find("status")->as_text(); }
    std::vector<Line> lines(const std::string& id) {
        std::vector<Line> out;
        const wire::Value polled = poll(id);
        for (const wire::Value& m : polled.find("messages")->items()) {
            out.emplace_back(m.find("role")->as_text(), m.find("content")->as_text());
        }
        return out;
    }

    shop::SupportSession stored_session(const std::string& id) {
        // Reads the session directly from the store. The optional is dereferenced, so the session
        // must already exist.
        return *shop_.store().with(
            [&](store::Database& db) { return shop::find_support_session(db, id); });
    }
    void close_session(const std::string& id) {
        // Closes the session in the store without going through a procedure, so tests can check
        // how the chat treats a session that is already closed.
        shop_.store().with(
            [&](store::Database& db) { shop::set_support_status(db, id, shop::kStatusClosed); });
    }

    // A signed-in customer's token.
    std::string customer_token(const std::string& email) {
        // Creates the customer if needed and opens a sign-in session stamped with the harness
        // clock, then returns that session's token.
        return shop_.store().with([&](store::Database& db) {
            const shop::Customer customer = shop::ensure_customer(db, email, shop_.now());
            return shop::create_session(db, customer.id, shop_.now());
        });
    }

    ShopHarness shop_;
    // Shared with the registered procedures, so the clock set in the constructor is the one they
    // read.
    std::shared_ptr<shop::SupportRuntime> support_ = std::make_shared<shop::SupportRuntime>();
};

}  // namespace lumora::testing
