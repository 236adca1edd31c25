// What the main frame may load. The page never leaves the in-app origin; web
// addresses go to the system browser instead.
#pragma once

#include <string_view>

namespace lumora::bridge {

enum class NavigationAction {
    Allow,         // stay: a load on the in-app origin (or a sub-frame's own load)
    OpenExternal,  // hand the address to the system browser, load nothing
    Block,         // load nothing and open nothing
};

// new_window: the page asked for a new window (window.open, target=_blank).
NavigationAction classify_navigation(std::string_view uri, bool main_frame, bool new_window);

}  // namespace lumora::bridge
