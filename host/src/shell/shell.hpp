// The one seam between the host and the platform's window system and web
// view. Everything above it (app/, assets/, bridge/, update/) is
// platform-neutral; each platform has one backend beside this file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/identity.hpp"
#include "app/sizing.hpp"

namespace lumora::shell {

struct SchemeResponse {
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// Answers one request on the in-app origin. The handler may answer later and
// from any thread; the backend brings the answer back to the UI thread.
// nullopt answers with an error (the web view shows its own failure page).
using Respond = std::function<void(std::optional<SchemeResponse>)>;
using SchemeHandler = std::function<void(std::string path, Respond respond)>;

// A message the page posted to the host, with what the backend itself knows
// about its sender.
struct PageMessage {
    std::string origin;
    std::string window_label;
    bool main_frame = false;
    // The message's text. The bridge posts JSON text; anything else arrives
    // as nullopt and is refused without being read.
    std::optional<std::string> text;
};
// Answers one message with the JSON text the page's promise resolves with.
// Only the first call counts; it may come from any thread. A message whose
// answer is dropped unanswered resolves with undefined, which the bridge
// takes as a failure.
using AnswerPage = std::function<void(std::string json)>;
using MessageHandler = std::function<void(const PageMessage&, AnswerPage answer)>;

enum class NavigationKind { Load, NewWindow };
// Which frame a navigation is for, as far as the web view says.
enum class FrameKind { Main, Sub, Unknown };

struct NavigationRequest {
    std::string uri;
    NavigationKind kind = NavigationKind::Load;
    FrameKind frame = FrameKind::Unknown;
    bool user_gesture = false;  // started by the user's click or key
};
// Returns true to let the load go ahead.
using NavigationHandler = std::function<bool(const NavigationRequest& request)>;

struct Position {
    double x;
    double y;
};

struct ShellOptions {
    bool automation = false;     // let WebDriver drive the window
    bool startup_probe = false;  // benchmark: report start-up marks, quit when stdin closes
};

class Shell : public app::SetupWindow {
public:
    ~Shell() override = default;

    // Creates the window (hidden) and its web view from the record. Throws on
    // failure; the message is shown to the user.
    virtual void create_window(const app::WindowRecord& record, const ShellOptions& options) = 0;

    virtual void register_scheme(const std::string& scheme, SchemeHandler handler) = 0;
    // Runs before any page script, in the top frame of the in-app origin only.
    virtual void add_init_script(const std::string& source) = 0;
    virtual void on_message(const std::string& handler_name, MessageHandler handler) = 0;
    virtual void on_navigation(NavigationHandler handler) = 0;
    virtual void load(const std::string& uri) = 0;
    virtual void open_external(const std::string& uri) = 0;

    // Runs fn on the UI thread; safe to call from any thread.
    virtual void post_to_ui(std::function<void()> fn) = 0;
    virtual int run() = 0;
    // Ends run() with code 0 (UI thread); the relaunch after an update needs
    // this process gone.
    virtual void quit() = 0;

    // Window actions and queries reachable from the page.
    virtual void start_dragging() = 0;
    virtual void toggle_maximize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void minimize() = 0;
    virtual void close() = 0;
    virtual bool is_maximized() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_fullscreen() = 0;
    virtual bool is_focused() = 0;
    virtual bool is_visible() = 0;
    virtual double scale_factor() = 0;
    virtual app::LogicalSize inner_size() = 0;  // logical pixels
    virtual app::LogicalSize outer_size() = 0;
    virtual Position inner_position() = 0;
    virtual Position outer_position() = 0;
    virtual std::string title() = 0;
    virtual std::string shell_version() = 0;
};

// The backend of this platform. Created before anything of the web view
// exists, so that the options can govern how the engine starts.
std::unique_ptr<Shell> make_platform_shell(int* argc, char*** argv, const ShellOptions& options);

}  // namespace lumora::shell
