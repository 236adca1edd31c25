/*
 * Holds the page's allow-list and the two-stage check each call passes. First the source must
 * match the app's own page: origin, window label, main frame and token. Then the operation,
 * written "facility:op", must be listed. The command facility is decided apart: install_update is
 * allowed and any other name is refused as an unknown command. refusal_message turns each decision
 * into the text the page's promise is rejected with.
 */
#include "bridge/permissions.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "app/identity.hpp"

namespace lumora::bridge {

namespace {

struct Grant {
    std::string_view facility;
    std::initializer_list<std::string_view> operations;
};

// The page's whole reach into the host. Anything not listed is refused.
const std::array<Grant, 10> kGrants{{
    {"command", {"install_update"}},
    {"app",
     {"version", "name", "identifier", "bundle_type", "shell_version", "register_listener",
      "remove_listener", "supports_multiple_windows"}},
    // "next" is the bridge's own standing wait for host events.
    {"event", {"listen", "unlisten", "emit", "emit_to", "next"}},
    {"window",
     {// queries
      "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
      "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
      "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled",
      "is_always_on_top", "title", "theme", "current_monitor", "primary_monitor",
      "monitor_from_point", "available_monitors", "cursor_position", "activity_name",
      "scene_identifier",
      // actions the page's own title area needs
      "start_dragging", "toggle_maximize", "internal_toggle_maximize", "maximize", "unmaximize",
      "minimize", "close"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu", {"new",
              "append",
              "prepend",
              "insert",
              "remove",
              "remove_at",
              "items",
              "get",
              "popup",
              "create_default",
              "set_as_app_menu",
              "set_as_window_menu",
              "text",
              "set_text",
              "is_enabled",
              "set_enabled",
              "set_accelerator",
              "is_checked",
              "set_checked",
              "set_icon"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
    {"resources", {"close"}},
}};

// Stops at the first grant whose facility matches, so a later entry with the same facility would
// never be read; an unlisted facility is refused.
bool granted(std::string_view facility, std::string_view op) {
    for (const Grant& g : kGrants) {
        if (g.facility != facility) continue;
        return std::find(g.operations.begin(), g.operations.end(), op) != g.operations.end();
    }
    return false;
}

}  // namespace

Decision authorize(const CallSource& source, std::string_view operation) {
    // Source checks come first, so a call from a wrong origin is refused as RefuseSource even when
    // its operation is unlisted.
    if (source.origin != app::kAppOrigin || source.window_label != app::kMainWindow.label ||
        !source.main_frame || !source.token_ok) {
        return Decision::RefuseSource;
    }
    const auto colon = operation.find(':');
    // A name without a colon, such as "minimize", is NotPermitted.
    if (colon == std::string_view::npos) return Decision::NotPermitted;
    const std::string_view facility = operation.substr(0, colon);
    const std::string_view op = operation.substr(colon + 1);
    // Commands do not go through granted: only install_update passes, and any other command name
    // gives UnknownCommand.
    if (facility == "command") {
        return op == "install_update" ? Decision::Allow : Decision::UnknownCommand;
    }
    return granted(facility, op) ? Decision::Allow : Decision::NotPermitted;
}

// Allow maps to empty text; the final return covers a value outside the listed enumerators.
std::string_view refusal_message(Decision decision) {
    switch (decision) {
        case Decision::Allow:
            return "";
        case Decision::RefuseSource:
            return "调用被拒绝:来源不是应用页面";
        case Decision::UnknownCommand:
            return "未知命令";
        case Decision::NotPermitted:
            return "调用被拒绝:该操作未获授权";
    }
    return "调用被拒绝";
}

}  // namespace lumora::bridge
