// The scripts the host injects into the page before any page script runs.
#pragma once

#include <string>

namespace lumora::bridge {

inline constexpr const char* kMessageHandlerName = "lumoraBridge";

// Defines window.hostBridge and window.hostInternals. token is this run's
// random bridge token; it stays inside the script's closure.
std::string bridge_script(const std::string& token, const std::string& version);

// Makes elements carrying data-window-drag-region handles of the window.
// release_at_press_point: a double click toggles maximise only when the
// button is released where it was pressed (the macOS behaviour).
std::string drag_region_script(bool release_at_press_point);

}  // namespace lumora::bridge
