// What may load where. The page never leaves the in-app origin and no frame
// loads anything from outside it; web addresses go to the system browser, and
// only when the user asked for them with a click or a key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace lumora::bridge {

enum class NavigationAction {
    Allow,         // stay: a load on the in-app origin (or a sub-frame's blank page)
    OpenExternal,  // hand external_address(uri) to the system browser, load nothing
    Block,         // load nothing and open nothing
};

NavigationAction classify_navigation(const shell::NavigationRequest& request);

// What may be handed to the system: http and https addresses as they are, and
// mailto with only its addresses (a query could attach files or fill in a
// body the user never saw). Nothing for any other address.
std::optional<std::string> external_address(std::string_view uri);

}  // namespace lumora::bridge
