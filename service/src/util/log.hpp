// One line per event on stderr. The service never writes the sealing key,
// tokens or request bodies here; callers pass only what is safe to keep.
#pragma once

#include <functional>
#include <string_view>

namespace lumora::util {

enum class LogLevel { Info, Warning, Error };

void log(LogLevel level, std::string_view message);
inline void log_info(std::string_view message) { log(LogLevel::Info, message); }
inline void log_warning(std::string_view message) { log(LogLevel::Warning, message); }
inline void log_error(std::string_view message) { log(LogLevel::Error, message); }

// Replaces where lines go (tests capture them); an empty function restores
// stderr. Returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink set_log_sink(LogSink sink);

}  // namespace lumora::util
