#include "bridge/navigation.hpp"

#include <cctype>
#include <string>

#include "app/identity.hpp"

namespace lumora::bridge {

namespace {

std::string lower_scheme(std::string_view uri) {
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(uri.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool on_app_origin(std::string_view uri) {
    // "lumora://app" exactly, followed by the end, a path, a query or a fragment.
    if (!uri.starts_with(app::kAppOrigin)) return false;
    const std::string_view rest = uri.substr(app::kAppOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

NavigationAction classify_navigation(std::string_view uri, bool main_frame, bool new_window) {
    const std::string scheme = lower_scheme(uri);
    const bool web = scheme == "http" || scheme == "https" || scheme == "mailto";
    if (new_window) return web ? NavigationAction::OpenExternal : NavigationAction::Block;
    if (on_app_origin(uri)) return NavigationAction::Allow;
    if (uri == "about:blank" || uri.starts_with("about:srcdoc")) {
        return main_frame ? NavigationAction::Block : NavigationAction::Allow;
    }
    if (!main_frame) return NavigationAction::Allow;  // an embedded frame's own content
    return web ? NavigationAction::OpenExternal : NavigationAction::Block;
}

}  // namespace lumora::bridge
