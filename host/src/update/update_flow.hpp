// One update from address to relaunch: download the image, install the
// bundle in it, start the new copy once this process has gone, and ask the
// application to end.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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

// The relaunch, run by the shell once this process has asked to end: it
// waits until the process is gone, so that the new copy never starts beside
// the old one, looking every tenth of a second so that it never waits
// longer than needed, and gives up waiting after a bound, so that a process
// slow to end delays the new copy but never stops it. Its positional
// arguments, never script text: $1 the bundle, $2 the old process, $3 how
// many tenths of a second at most, $4 the program that opens the bundle.
inline constexpr const char* kRelaunchScript =
    "i=$3; while [ \"$i\" -gt 0 ] && kill -0 \"$2\" 2>/dev/null; do sleep 0.1; i=$((i - 1)); "
    "done; exec \"$4\" \"$1\"";
inline constexpr int kRelaunchWaitTenths = 300;
inline constexpr const char* kOpen = "/usr/bin/open";

// The shell's arguments that relaunch `bundle` once process `pid` is gone.
std::vector<std::string> relaunch_arguments(const std::string& bundle, long pid,
                                            int wait_tenths = kRelaunchWaitTenths,
                                            const std::string& opener = kOpen);

}  // namespace lumora::update
