// The host's one application command. The page calls it with { url } of a
// newer client's disk image.
#pragma once

#include "bridge/dispatch.hpp"

namespace lumora::update {

inline constexpr const char* kCommandName = "install_update";

bridge::CommandHandler make_install_update_handler(shell::Shell& shell);

}  // namespace lumora::update
