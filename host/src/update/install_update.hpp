// The host's one application command. The page calls it with { url } of a
// newer client's disk image; the host downloads it, installs the bundle in
// it and starts the new copy in place of this one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/dispatch.hpp"

namespace lumora::update {

inline constexpr const char* kCommandName = "install_update";
inline constexpr std::string_view kProgressEvent = "update-progress";
static_assert(bridge::kHostEvents[0] == kProgressEvent, "only the host may send progress");

// Whether this platform has the tools the install needs.
#ifdef __APPLE__
inline constexpr bool kInstallSupported = true;
#else
inline constexpr bool kInstallSupported = false;
#endif

struct InstallUpdateDeps {
    bool supported = kInstallSupported;
    // Runs work off the UI thread: the download and the install block.
    std::function<void(std::function<void()>)> in_background;
    // Downloads, installs and relaunches; the reply settles the page's call.
    std::function<bridge::Reply(const std::string& url)> update;
};

// Checks the call, refuses a second one while the first runs, and settles
// with what the update came to.
bridge::CommandHandler make_install_update_handler(InstallUpdateDeps deps);

}  // namespace lumora::update
