#include "update/install_update.hpp"

#include <atomic>
#include <memory>

namespace lumora::update {

bridge::CommandHandler make_install_update_handler(InstallUpdateDeps deps) {
    struct State {
        InstallUpdateDeps deps;
        // Two runs would fight over /Applications; the page is not trusted to
        // keep to one.
        std::atomic<bool> running{false};
    };
    auto state = std::make_shared<State>();
    state->deps = std::move(deps);
    return [state](const nlohmann::json& args, const bridge::Settle& settle) {
        const auto url = args.find("url");
        if (url == args.end() || !url->is_string()) {
            settle(bridge::Reply::failure("缺少下载地址"));
            return;
        }
        if (!state->deps.supported) {
            settle(bridge::Reply::failure("此平台不支持在应用内安装更新"));
            return;
        }
        if (state->running.exchange(true)) {
            settle(bridge::Reply::failure("已有更新正在安装,请等待其完成"));
            return;
        }
        state->deps.in_background([state, address = url->get<std::string>(), settle] {
            bridge::Reply reply = bridge::Reply::failure("安装更新时出错");
            try {
                reply = state->deps.update(address);
            } catch (const std::exception& e) {
                reply = bridge::Reply::failure(std::string("安装更新时出错: ") + e.what());
            }
            // After a success the application is on its way out; it stays marked busy.
            if (!reply.ok) state->running.store(false);
            settle(std::move(reply));
        });
    };
}

}  // namespace lumora::update
