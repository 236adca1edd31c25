#include "app/startup_trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace lumora::app {

bool startup_trace_enabled() {
    static const bool enabled = std::getenv("LUMORA_STARTUP_TRACE") != nullptr;
    return enabled;
}

void trace_startup(std::string_view label) {
    if (!startup_trace_enabled()) return;
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(since_epoch).count();
    // One call per line, so marks from the decompression workers never interleave.
    std::fprintf(stderr, "lumora-trace %.3f %.*s\n", ms, static_cast<int>(label.size()),
                 label.data());
}

}  // namespace lumora::app
