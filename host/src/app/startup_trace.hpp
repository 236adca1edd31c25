// Timing marks for finding where a launch spends its time. Silent unless the
// environment names LUMORA_STARTUP_TRACE; then each mark is one line on
// stderr: "lumora-trace <wall-clock ms since the epoch> <label>". Wall-clock
// time so that a parent process can set the marks against the moment it
// spawned this one.
#pragma once

#include <string_view>

namespace lumora::app {

bool startup_trace_enabled();

// Costs one test of a flag when tracing is off.
void trace_startup(std::string_view label);

}  // namespace lumora::app
