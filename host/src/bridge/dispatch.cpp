#include "bridge/dispatch.hpp"

#include <openssl/crypto.h>

#include "app/identity.hpp"
#include "bridge/permissions.hpp"

namespace lumora::bridge {

using nlohmann::json;

namespace {

bool token_matches(const std::string& expected, const json& given) {
    if (!given.is_string()) return false;
    const auto& text = given.get_ref<const std::string&>();
    return text.size() == expected.size() && !expected.empty() &&
           CRYPTO_memcmp(text.data(), expected.data(), expected.size()) == 0;
}

json size_json(app::LogicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

}  // namespace

Dispatcher::Dispatcher(shell::Shell& shell, std::string token, CommandHandler install_update)
    : shell_(shell), token_(std::move(token)), install_update_(std::move(install_update)) {}

std::string Dispatcher::settle_script(std::int64_t id, const Reply& reply) {
    return "window.hostInternals&&window.hostInternals.settle(" + std::to_string(id) + "," +
           (reply.ok ? "true" : "false") + "," + reply.value.dump() + ");";
}

std::string Dispatcher::event_script(const std::string& event, const json& payload) {
    return "window.hostInternals&&window.hostInternals.dispatch(" + json(event).dump() + "," +
           payload.dump() + ");";
}

void Dispatcher::handle(const shell::PageMessage& message) {
    const json call = json::parse(message.json, nullptr, /*allow_exceptions=*/false);
    if (!call.is_object() || !call.contains("id") || !call["id"].is_number_integer()) return;
    const std::int64_t id = call["id"].get<std::int64_t>();
    auto settle = [this, id](const Reply& reply) {
        shell_.post_to_ui(
            [this, script = settle_script(id, reply)] { shell_.evaluate_script(script); });
    };

    const json* operation = call.contains("operation") ? &call["operation"] : nullptr;
    if (operation == nullptr || !operation->is_string()) {
        settle(Reply::failure("调用格式错误"));
        return;
    }
    const std::string op_name = operation->get<std::string>();
    const CallSource source{message.origin, message.window_label, message.main_frame,
                            token_matches(token_, call.value("token", json()))};
    const Decision decision = authorize(source, op_name);
    if (decision != Decision::Allow) {
        settle(Reply::failure(std::string(refusal_message(decision))));
        return;
    }

    const auto colon = op_name.find(':');
    const std::string facility = op_name.substr(0, colon);
    const std::string op = op_name.substr(colon + 1);
    const json args =
        call.contains("args") && call["args"].is_object() ? call["args"] : json::object();

    if (facility == "command") {  // authorize() lets only install_update through
        install_update_(args, settle);
        return;
    }
    settle(run(facility, op, args));
}

Reply Dispatcher::run(const std::string& facility, const std::string& op, const json& args) {
    if (facility == "window") return window_call(op);
    if (facility == "app") return app_call(op);
    if (facility == "event") {
        // Listeners live in the page; the host only has to accept the
        // bookkeeping calls. A page-side emit is delivered back to the page.
        if (op == "emit" || op == "emit_to") {
            const std::string event = args.value("event", std::string());
            if (event.empty()) return Reply::failure("缺少事件名称");
            shell_.post_to_ui([this, script = event_script(event, args.value("payload", json()))] {
                shell_.evaluate_script(script);
            });
        }
        return Reply::success();
    }
    return Reply::failure("此平台不支持该操作: " + facility + ":" + op);
}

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
    if (op == "inner_position" || op == "outer_position") {
        const auto p = op == "inner_position" ? shell_.inner_position() : shell_.outer_position();
        return Reply::success({{"x", p.x}, {"y", p.y}});
    }
    if (op == "title") return Reply::success(shell_.title());
    if (op == "theme") return Reply::success(nullptr);  // follows the system
    if (op == "get_all_windows") return Reply::success(json::array({app::kMainWindow.label}));
    return Reply::failure("此平台不支持该操作: window:" + op);
}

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
