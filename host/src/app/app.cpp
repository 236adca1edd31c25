/*
 * Builds and runs the whole host on a given shell: it creates the main window, then serves the app
 * scheme from the embedded asset table on a two-thread worker pool. It injects the bridge and
 * drag-region scripts, tied to a fresh per-run token, and routes page messages to a dispatcher
 * whose install-update command runs on a pool of its own. Navigations are filtered, the start page
 * is loaded, and the window is sized and shown before the main loop runs. When the loop ends, the
 * shared closing flag is raised and both pools are joined before the exit code is returned.
 */
#include "app/app.hpp"

#include <openssl/rand.h>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <optional>
#include <stdexcept>

#include "app/startup_probe.hpp"
#include "app/startup_trace.hpp"
#include "assets/asset_table.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/navigation.hpp"
#include "bridge/scripts.hpp"
#include "update/download_target.hpp"
#include "update/install_update.hpp"
#include "update/system_files.hpp"
#include "update/update_flow.hpp"

namespace lumora::app {

namespace {

// A fresh token per run: only the bridge script injected into our own top
// frame knows it, so a message posted by any other frame is refused.
std::string random_token() {
    // 32 random bytes become 64 lowercase hex characters, two per byte (0xA3 gives "a" from 0xA3
    // >> 4 = 10, then "3" from 0xA3 & 15); a failing generator throws and stops start-up.
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("无法生成随机数");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// Empty when the executable's path is unknown; otherwise whatever bundle_of_executable makes of
// it.
std::optional<std::string> running_bundle() {
    const auto executable = update::running_executable();
    return executable ? update::bundle_of_executable(*executable) : std::nullopt;
}

}  // namespace

std::string fatal_message(const std::string& error_text) {
    return "运行万特利应用时出错: " + error_text;
}

int run_application(shell::Shell& shell, const shell::ShellOptions& options) {
    assets::tune_allocator_for_serving();
    // Decompression runs here, never on the UI thread.
    asio::thread_pool workers(2);
    // An update (a long download, then tools waited for) has a thread of its
    // own, so the page's files are never held up behind it.
    asio::thread_pool updates(1);
    // Raised only after the main loop returns; the download options point at it so an update in
    // progress can see it.
    std::atomic<bool> closing{false};

    shell.create_window(kMainWindow, options);
    trace_startup("window created");

    // The scheme callback only queues work; the path and responder are moved into the task, and a
    // path the table cannot resolve is answered with nullopt. Every answer allows the app origin
    // through its CORS header.
    shell.register_scheme(
        std::string(kAppScheme), [&workers](std::string path, shell::Respond respond) {
            if (startup_trace_enabled()) trace_startup("request " + path);
            asio::post(workers, [path = std::move(path), respond = std::move(respond)] {
                auto served = assets::resolve(assets::embedded_table(), path);
                if (startup_trace_enabled()) trace_startup("answered " + path);
                if (!served) {
                    respond(std::nullopt);
                    return;
                }
                respond(shell::SchemeResponse{
                    std::move(served->content_type),
                    {{"Access-Control-Allow-Origin", std::string(kAppOrigin)}},
                    std::move(served->body)});
            });
        });

    // The same token goes into the bridge script and the dispatcher, so both hold the one value
    // generated for this run.
    const std::string token = random_token();
    shell.add_init_script(bridge::bridge_script(token, std::string(kIdentity.version)));
    shell.add_init_script(bridge::drag_region_script(/*release_at_press_point=*/true));
    std::optional<StartupProbe> probe;
    if (options.startup_probe) probe.emplace(shell);

    // The command reports progress through the dispatcher, which exists only
    // once the command has been handed to it.
    std::optional<bridge::Dispatcher> dispatcher;
    update::SystemRunner tools;
    update::SystemFiles files;
    // Runs on the update thread but touches the dispatcher only on the UI thread; the dispatcher
    // is emplaced below, before its own handler can start any update.
    const auto emit_progress = [&shell, &dispatcher](nlohmann::json payload) {
        shell.post_to_ui([&dispatcher, payload = std::move(payload)]() mutable {
            dispatcher->emit(std::string(update::kProgressEvent), std::move(payload));
        });
    };
    update::DownloadOptions download;
    download.cancelled = &closing;  // never a trust anchor: the system's store only
    // Holds references to tools, files and download, and the runner below holds update_env by
    // reference; all of them live until the pools are joined at the end.
    const update::UpdateEnvironment update_env{
        emit_progress,
        [&shell] { shell.post_to_ui([&shell] { shell.quit(); }); },
        tools,
        files,
        update::user_temp_folder(),
        running_bundle(),
        "/Applications",
        download};
    // The install handler gets the support flag, a poster that queues work onto the single update
    // thread, and the update run itself.
    dispatcher.emplace(
        shell, token,
        update::make_install_update_handler(
            {update::kInstallSupported,
             [&updates](std::function<void()> work) { asio::post(updates, std::move(work)); },
             [&update_env](const std::string& url) {
                 return update::run_update(url, update_env);
             }}));
    shell.on_message(bridge::kMessageHandlerName, [&dispatcher](const shell::PageMessage& message,
                                                                const shell::AnswerPage& answer) {
        dispatcher->handle(message, answer);
    });

    // Only Allow lets the web view navigate; OpenExternal hands an accepted address to the system
    // instead, and Block, like any value outside the enum, refuses.
    shell.on_navigation([&shell](const shell::NavigationRequest& request) {
        switch (bridge::classify_navigation(request)) {
            case bridge::NavigationAction::Allow:
                return true;
            case bridge::NavigationAction::OpenExternal:
                if (auto address = bridge::external_address(request.uri)) {
                    shell.open_external(*address);
                }
                return false;
            case bridge::NavigationAction::Block:
                return false;
        }
        return false;
    });

    trace_startup("bridge ready");
    shell.load(std::string(kAppOrigin) + "/" + std::string(kMainWindow.address));
    trace_startup("load requested");
    // The window is created hidden, so this step, which always shows it, is what makes it appear.
    run_setup(&shell);
    trace_startup("window shown");
    // Posted before run(), so the mark is written once the loop starts processing.
    if (startup_trace_enabled()) shell.post_to_ui([] { trace_startup("main loop running"); });
    const int code = shell.run();
    // Updates are joined before workers, and each join waits for the work already queued on that
    // pool.
    closing = true;  // a download still under way gives up
    updates.join();
    workers.join();
    return code;
}

}  // namespace lumora::app
