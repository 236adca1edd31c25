/*
 * Decides for each navigation whether to load it, hand it to the system browser, or drop it. The
 * in-app origin loads, only sub-frames may load about:blank or about:srcdoc, and anything else
 * goes outside only from a user gesture in the main frame when external_address accepts it;
 * new-window requests never load in place.
 */
#include "bridge/navigation.hpp"

#include <cctype>
#include <string>

#include "app/identity.hpp"

namespace lumora::bridge {

namespace {

// Lowercased so "HTTPS:" matches "https:"; no colon gives an empty scheme that matches nothing.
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
    // A longer host that merely starts with the origin, such as the origin followed by ".example",
    // fails here.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

std::optional<std::string> external_address(std::string_view uri) {
    const std::string scheme = lower_scheme(uri);
    if (scheme == "http" || scheme == "https") return std::string(uri);
    if (scheme == "mailto") {
        // "mailto:a@b?subject=x" becomes "mailto:a@b"; a bare "mailto:" yields nothing.
        const std::string_view to = uri.substr(0, uri.find_first_of("?#"));
        if (to.size() > scheme.size() + 1) return std::string(to);
    }
    return std::nullopt;
}

NavigationAction classify_navigation(const shell::NavigationRequest& request) {
    const std::string_view uri = request.uri;
    const bool frame_is_sub = request.frame == shell::FrameKind::Sub;
    const bool may_open = request.user_gesture && !frame_is_sub && external_address(uri);
    if (request.kind == shell::NavigationKind::NewWindow) {
        return may_open ? NavigationAction::OpenExternal : NavigationAction::Block;
    }
    if (on_app_origin(uri)) return NavigationAction::Allow;
    // An embedded frame may start blank; the main frame never goes there.
    if (uri == "about:blank" || uri.starts_with("about:srcdoc")) {
        return frame_is_sub ? NavigationAction::Allow : NavigationAction::Block;
    }
    return may_open ? NavigationAction::OpenExternal : NavigationAction::Block;
}

}  // namespace lumora::bridge
