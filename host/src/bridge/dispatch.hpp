// Runs the page's calls to the host: reads each message at the boundary,
// checks it against the permission list, performs it on the shell, and answers
// the page's promise exactly once. Host events reach the page as answers to
// the bridge's own standing wait, the one path a page script cannot forge.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace lumora::bridge {

// The outcome of a call: ok with a JSON value, or a failure with one message
// text (what the page's promise is rejected with).
struct Reply {
    bool ok;
    nlohmann::json value;
    static Reply success(nlohmann::json v = nullptr) { return {true, std::move(v)}; }
    static Reply failure(std::string message) { return {false, std::move(message)}; }
};

using Settle = std::function<void(Reply)>;
// An application command: receives its argument record and settles later,
// possibly from another thread.
using CommandHandler = std::function<void(const nlohmann::json& args, Settle settle)>;

// Events only the host sends. The page may listen to them but never emit
// them, so a page script cannot fake an update's progress.
inline constexpr std::string_view kHostEvents[] = {"update-progress"};

// The largest message read. No call of the page comes near it (the largest,
// an update's address, is well under 4 KiB); anything bigger is refused
// before it is parsed, so no message can hold up the window.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

// How deep a message may nest; the bridge's own calls stay under five.
inline constexpr int kMaxMessageDepth = 32;

// Host events kept for the page while the bridge is not waiting; the oldest
// go first beyond this.
inline constexpr std::size_t kMaxQueuedEvents = 256;

class Dispatcher {
public:
    Dispatcher(shell::Shell& shell, std::string token, CommandHandler install_update);

    // Handles one posted message on the UI thread and answers it exactly once:
    // at once, when its command settles, or (the bridge's wait for events)
    // when the next host event comes. Nothing a message holds can throw out
    // of here.
    void handle(const shell::PageMessage& message, const shell::AnswerPage& answer);

    // Hands a host event to the page (UI thread).
    void emit(const std::string& event, nlohmann::json payload);

    // The JSON text of an answer: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
    static std::string answer_text(const Reply& reply);

private:
    Reply run(const std::string& facility, const std::string& op, const nlohmann::json& args);
    Reply window_call(const std::string& op);
    Reply app_call(const std::string& op);
    Reply event_call(const std::string& op, const nlohmann::json& args);
    void wait_for_events(const shell::AnswerPage& answer);
    void flush_events();

    shell::Shell& shell_;
    std::string token_;
    CommandHandler install_update_;
    std::deque<nlohmann::json> queued_events_;
    std::optional<shell::AnswerPage> waiting_;
};

}  // namespace lumora::bridge
