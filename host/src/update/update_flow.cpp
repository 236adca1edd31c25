/*
 * Drives one update. It first checks that the running bundle is known, then downloads the image
 * into a temporary target while forwarding progress to the page. It installs the image beside the
 * running copy under a random staging tag and starts a detached shell that relaunches the new
 * bundle once this process is gone. Only then does it ask the application to quit. A failure at
 * any step returns a failure reply before the next step runs.
 */
#include "update/update_flow.hpp"

#include <openssl/rand.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace lumora::update {

namespace {

std::string random_tag() {
    unsigned char bytes[8];
    // When random bytes cannot be had the tag is the fixed "update"; otherwise the eight bytes
    // give sixteen hex digits after "update-".
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "update";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "update-";
    for (const unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

}  // namespace

std::optional<std::string> bundle_of_executable(const std::string& executable) {
    const std::filesystem::path macos = std::filesystem::path(executable).parent_path();
    const std::filesystem::path contents = macos.parent_path();
    const std::filesystem::path bundle = contents.parent_path();
    // For /Applications/X.app/Contents/MacOS/x this yields /Applications/X.app; any other layout
    // yields nothing.
    if (macos.filename() != "MacOS" || contents.filename() != "Contents" ||
        bundle.extension() != ".app") {
        return std::nullopt;
    }
    return bundle.string();
}

std::optional<std::string> running_executable() {
    std::error_code error;
#ifdef __APPLE__
    std::uint32_t size = 0;
    // The first call passes no buffer and only learns the needed size; canonical then resolves any
    // links in the path.
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return std::nullopt;
    // Trims at the first null, since the reported size can exceed the path's length.
    path.resize(path.find('\0'));
    auto resolved = std::filesystem::canonical(path, error);
#else
    auto resolved = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
    if (error) return std::nullopt;
    return resolved.string();
}

std::vector<std::string> relaunch_arguments(const std::string& bundle, long pid, int wait_tenths,
                                            const std::string& opener) {
    return {
        "-c",   kRelaunchScript,     "lumora-relaunch",  // the script and its name ($0)
        bundle, std::to_string(pid), std::to_string(wait_tenths), opener,
    };
}

bridge::Reply run_update(const std::string& url, const UpdateEnvironment& env) {
    // Without its own bundle there is nothing to compare a new one with.
    if (!env.running_bundle) return bridge::Reply::failure("无法确定当前应用的位置,已停止安装");
    DownloadTarget target(env.temp_folder);  // removed with everything in it on the way out
    const auto emit = [&env](const DownloadProgress& progress) {
        env.emit_progress(progress_payload(progress));
    };
    if (auto error = download_with_progress(url, target, emit, env.download)) {
        return bridge::Reply::failure(*error);
    }
    auto installed = install_image(
        {target.path(), *env.running_bundle, env.applications, random_tag()}, env.tools, env.files);
    if (auto* error = std::get_if<std::string>(&installed)) return bridge::Reply::failure(*error);
    const std::string& dest = std::get<Installed>(installed).dest;
    // The relaunch starts before quit, carrying this process id, so the shell can wait for this
    // process to disappear before opening the new bundle.
    if (auto error = env.tools.start_detached(kSh, relaunch_arguments(dest, ::getpid()))) {
        return bridge::Reply::failure("启动新版本失败: " + *error);
    }
    env.quit();
    return bridge::Reply::success();
}

}  // namespace lumora::update
