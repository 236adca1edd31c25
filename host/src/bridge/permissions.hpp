// Which page calls the host accepts. A call names an operation as
// "<facility>:<operation>" ("window:minimize", "command:install_update").
#pragma once

#include <string_view>

namespace lumora::bridge {

// Where a call came from, as established by the shell (not by the page).
struct CallSource {
    std::string_view origin;        // origin of the document that posted it
    std::string_view window_label;  // label of the window holding that document
    bool main_frame;                // posted by the top-level document
    bool token_ok;                  // carried this run's bridge token
};

enum class Decision {
    Allow,
    RefuseSource,    // not the in-app origin's main frame of window "main"
    UnknownCommand,  // an application command other than install_update
    NotPermitted,    // a shell operation outside the permission list
};

Decision authorize(const CallSource& source, std::string_view operation);

// The text the page's promise is rejected with.
std::string_view refusal_message(Decision decision);

}  // namespace lumora::bridge
