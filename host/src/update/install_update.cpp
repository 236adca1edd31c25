#include "update/install_update.hpp"

namespace lumora::update {

bridge::CommandHandler make_install_update_handler(shell::Shell& /*shell*/) {
    // Downloading and installing an update is not part of this build yet; the
    // page gets a clear failure rather than a promise that never settles.
    return [](const nlohmann::json& /*args*/, const bridge::Settle& settle) {
        settle(bridge::Reply::failure("此版本暂不支持在应用内安装更新"));
    };
}

}  // namespace lumora::update
