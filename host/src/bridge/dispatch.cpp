/*
 * Turns each message the page posts into exactly one answer. handle checks size and nesting before
 * parsing, reads the call, asks authorize about its source and operation, then sends it to the
 * install-update command, to the standing event wait, or to run, which splits by facility into the
 * window, app and event tables. Host events queue in emit until a wait is held in waiting_;
 * flush_events answers that wait with every queued event at once and clears it. Every answer
 * passes through answer_text, which writes broken UTF-8 as replacement characters instead of
 * throwing.
 */
#include "bridge/dispatch.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <iostream>
#include <iterator>

#include "app/identity.hpp"
#include "bridge/permissions.hpp"

namespace lumora::bridge {

using nlohmann::json;

namespace {

// CRYPTO_memcmp takes the same time wherever the first difference lies. A non-string, a different
// length or an empty expected token never matches.
bool token_matches(const std::string& expected, const json& given) {
    if (!given.is_string()) return false;
    const auto& text = given.get_ref<const std::string&>();
    return text.size() == expected.size() && !expected.empty() &&
           CRYPTO_memcmp(text.data(), expected.data(), expected.size()) == 0;
}

// Whether JSON text nests arrays and objects deeper than limit; read before
// parsing, since a parsed value that deep would be copied and freed by
// recursion. Brackets inside strings do not count.
bool nests_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // A backslash skips the next character, so an escaped quote does not end the
                // string.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

json size_json(app::LogicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

}  // namespace

Dispatcher::Dispatcher(shell::Shell& shell, std::string token, CommandHandler install_update)
    : shell_(shell), token_(std::move(token)), install_update_(std::move(install_update)) {}

std::string Dispatcher::answer_text(const Reply& reply) {
    const json body = reply.ok ? json{{"ok", true}, {"value", reply.value}}
                               : json{{"ok", false}, {"error", reply.value}};
    // Texts that came from the page may hold broken UTF-8; they must not stop the answer.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// settle captures answer by value, so a command that settles later still holds its own copy of the
// callback.
void Dispatcher::handle(const shell::PageMessage& message, const shell::AnswerPage& answer) {
    const auto settle = [answer](const Reply& reply) { answer(answer_text(reply)); };
    try {
        // A missing text and an oversized one get different messages; neither is parsed.
        if (!message.text || message.text->size() > kMaxMessageBytes) {
            settle(Reply::failure(message.text ? "调用参数过大" : "调用格式错误"));
            return;
        }
        if (nests_deeper_than(*message.text, kMaxMessageDepth)) {
            settle(Reply::failure("调用格式错误"));
            return;
        }
        // With exceptions off, invalid JSON yields a discarded value, which is not an object, so
        // every field reads as null and the operation check below refuses it.
        const json call = json::parse(*message.text, nullptr, /*allow_exceptions=*/false);
        // field returns a copy of the member, or null when the call is not an object or lacks it.
        const auto field = [&call](const char* name) {
            return call.is_object() && call.contains(name) ? call[name] : json();
        };
        const json operation = field("operation");
        if (!operation.is_string()) {
            settle(Reply::failure("调用格式错误"));
            return;
        }
        const auto& op_name = operation.get_ref<const std::string&>();
        // The token is only compared here; authorize judges it together with origin, window and
        // frame, so a wrong token is refused as a wrong source.
        const CallSource source{message.origin, message.window_label, message.main_frame,
                                token_matches(token_, field("token"))};
        const Decision decision = authorize(source, op_name);
        if (decision != Decision::Allow) {
            settle(Reply::failure(std::string(refusal_message(decision))));
            return;
        }
        const json given_args = field("args");
        // Missing or non-object args become an empty object, so handlers can call contains on
        // them.
        const json args = given_args.is_object() ? given_args : json::object();
        // authorize has already refused names without a colon, so both halves exist:
        // "window:minimize" gives facility "window" and op "minimize".
        const auto colon = op_name.find(':');
        const std::string facility = op_name.substr(0, colon);
        const std::string op = op_name.substr(colon + 1);
        if (facility == "command") {  // authorize() lets only install_update through
            install_update_(args, settle);
        } else if (facility == "event" && op == "next") {
            // Not settled now: the callback is kept in waiting_ and answered when events arrive or
            // a newer wait replaces it.
            wait_for_events(answer);
        } else {
            settle(run(facility, op, args));
        }
    } catch (const std::exception& e) {
        // A fault of ours, not of the message: the caller hears of it, the window stays.
        std::cerr << "处理页面调用时出错: " << e.what() << std::endl;
        settle(Reply::failure("宿主处理调用时出错"));
    }
}

// The queue keeps the newest kMaxQueuedEvents: with 256 queued and no wait open, the next event
// pushes out the oldest. With a wait open, flush_events sends the event at once.
void Dispatcher::emit(const std::string& event, json payload) {
    queued_events_.push_back({{"event", event}, {"payload", std::move(payload)}});
    while (queued_events_.size() > kMaxQueuedEvents) queued_events_.pop_front();
    flush_events();
}

// The bridge keeps one wait open. A newer wait (a reloaded page) takes over,
// and the one it replaces is answered with nothing so that it never hangs.
void Dispatcher::wait_for_events(const shell::AnswerPage& answer) {
    // The old callback hears an empty success before the new one is stored, so it is answered once
    // and dropped.
    if (waiting_) (*waiting_)(answer_text(Reply::success(json::array())));
    waiting_ = answer;
    // Events queued while no wait was open go out straight away.
    flush_events();
}

// waiting_ is cleared before the callback runs, so the page must post a new wait to receive later
// events; until then emit only queues.
void Dispatcher::flush_events() {
    if (!waiting_ || queued_events_.empty()) return;
    json events = json::array();
    for (auto& event : queued_events_) events.push_back(std::move(event));
    queued_events_.clear();
    const shell::AnswerPage answer = std::move(*waiting_);
    waiting_.reset();
    answer(answer_text(Reply::success(std::move(events))));
}

// Facilities that authorize grants but that have no table here, such as path, image, menu and
// tray, come back as unsupported failures.
Reply Dispatcher::run(const std::string& facility, const std::string& op, const json& args) {
    if (facility == "window") return window_call(op);
    if (facility == "app") return app_call(op);
    if (facility == "event") return event_call(op, args);
    return Reply::failure("此平台不支持该操作: " + facility + ":" + op);
}

// Listeners live in the page, which delivers its own events to them once the
// host has agreed to the name; the host only checks what it is told.
Reply Dispatcher::event_call(const std::string& op, const json& args) {
    // Only the name is checked: listen and unlisten succeed for any non-empty name, and emit or
    // emit_to fail for names in kHostEvents.
    const json event = args.contains("event") ? args["event"] : json();
    if (!event.is_string() || event.get_ref<const std::string&>().empty()) {
        return Reply::failure("缺少事件名称");
    }
    const auto& name = event.get_ref<const std::string&>();
    if (op == "emit" || op == "emit_to") {
        if (std::find(std::begin(kHostEvents), std::end(kHostEvents), name) !=
            std::end(kHostEvents)) {
            return Reply::failure("页面不能发送宿主事件: " + name);
        }
    }
    return Reply::success();
}

// Actions call the shell through the comma operator, then return an empty success. is_decorated
// through is_closable report the fixed window description rather than the live window; is_enabled
// and is_always_on_top are constant. Granted queries not listed here fall through to the failure.
Reply Dispatcher::window_call(const std::string& op) {
    if (op == "start_dragging") return shell_.start_dragging(), Reply::success();
    if (op == "toggle_maximize" || op == "internal_toggle_maximize") {
        return shell_.toggle_maximize(), Reply::success();
    }
    if (op == "maximize") return shell_.maximize(), Reply::success();
    if (op == "unmaximize") return shell_.unmaximize(), Reply::success();
    if (op == "minimize") return shell_.minimize(), Reply::success();
    if (op == "close") return shell_.close(), Reply::success();
    if (op == "is_maximized") return Reply::success(shell_.is_maximized());
    if (op == "is_minimized") return Reply::success(shell_.is_minimized());
    if (op == "is_fullscreen") return Reply::success(shell_.is_fullscreen());
    if (op == "is_focused") return Reply::success(shell_.is_focused());
    if (op == "is_visible") return Reply::success(shell_.is_visible());
    if (op == "is_decorated") return Reply::success(app::kMainWindow.decorations);
    if (op == "is_resizable") return Reply::success(app::kMainWindow.resizable);
    if (op == "is_maximizable") return Reply::success(app::kMainWindow.maximizable);
    if (op == "is_minimizable") return Reply::success(app::kMainWindow.minimizable);
    if (op == "is_closable") return Reply::success(app::kMainWindow.closable);
    if (op == "is_enabled") return Reply::success(true);
    if (op == "is_always_on_top") return Reply::success(false);
    if (op == "scale_factor") return Reply::success(shell_.scale_factor());
    if (op == "inner_size") return Reply::success(size_json(shell_.inner_size()));
    if (op == "outer_size") return Reply::success(size_json(shell_.outer_size()));
    // Both positions share one reply shape, {"x":…,"y":…}, differing only in which shell call
    // supplies the point.
    if (op == "inner_position" || op == "outer_position") {
        const auto p = op == "inner_position" ? shell_.inner_position() : shell_.outer_position();
        return Reply::success({{"x", p.x}, {"y", p.y}});
    }
    if (op == "title") return Reply::success(shell_.title());
    if (op == "theme") return Reply::success(nullptr);  // follows the system
    if (op == "get_all_windows") return Reply::success(json::array({app::kMainWindow.label}));
    return Reply::failure("此平台不支持该操作: window:" + op);
}

// Identity answers come from the fixed app identity; register_listener and remove_listener succeed
// without doing anything here.
Reply Dispatcher::app_call(const std::string& op) {
    if (op == "version") return Reply::success(app::kIdentity.version);
    if (op == "name") return Reply::success(app::kIdentity.product_name);
    if (op == "identifier") return Reply::success(app::kIdentity.identifier);
    if (op == "bundle_type") return Reply::success("app");
    if (op == "shell_version") return Reply::success(shell_.shell_version());
    if (op == "supports_multiple_windows") return Reply::success(false);
    if (op == "register_listener" || op == "remove_listener") return Reply::success();
    return Reply::failure("此平台不支持该操作: app:" + op);
}

}  // namespace lumora::bridge
