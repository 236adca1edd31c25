// Runs the page's calls to the host: checks each against the permission list,
// performs it on the shell, and settles the page's promise.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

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
// Sends a host event to the page.
using EmitEvent = std::function<void(const std::string& event, const nlohmann::json& payload)>;

class Dispatcher {
public:
    Dispatcher(shell::Shell& shell, std::string token, CommandHandler install_update);

    // Handles one posted message. Messages that are not a call record are
    // dropped; everything else is settled exactly once through settle_js.
    void handle(const shell::PageMessage& message);

    // Script that settles call id on the page (evaluated by the shell).
    static std::string settle_script(std::int64_t id, const Reply& reply);
    // Script that delivers a host event to the page's listeners.
    static std::string event_script(const std::string& event, const nlohmann::json& payload);

private:
    Reply run(const std::string& facility, const std::string& op, const nlohmann::json& args);
    Reply window_call(const std::string& op);
    Reply app_call(const std::string& op);

    shell::Shell& shell_;
    std::string token_;
    CommandHandler install_update_;
};

}  // namespace lumora::bridge
