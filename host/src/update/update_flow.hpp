// One update from address to relaunch: download the image, install the
// bundle in it, start the new copy once this process has gone, and ask the
// application to end.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/dispatch.hpp"
#include "update/download.hpp"
#include "update/install.hpp"

namespace lumora::update {

struct UpdateEnvironment {
    std::function<void(nlohmann::json payload)> emit_progress;  // from any thread
    std::function<void()> quit;                                 // from any thread
    CommandRunner& tools;
    InstallFiles& files;
    std::string temp_folder;
    std::optional<std::string> running_bundle;  // unknown when not run from a bundle
    std::string applications = "/Applications";
    DownloadOptions download;
};

bridge::Reply run_update(const std::string& url, const UpdateEnvironment& env);

// The bundle an executable inside X.app/Contents/MacOS/ belongs to.
std::optional<std::string> bundle_of_executable(const std::string& executable);

// Where this process was started from, as the system says.
std::optional<std::string> running_executable();

// The relaunch: wait for this process to end, then open the bundle, which
// reaches the script as its first positional argument and never as text.
inline constexpr const char* kRelaunchScript = "sleep 1; exec /usr/bin/open \"$1\"";

}  // namespace lumora::update
