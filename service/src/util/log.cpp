/*
 * Writes one timestamped line per log call to stderr, or hands the message to a sink installed by
 * set_log_sink instead. One function-local mutex guards both the sink and the writing. Lines from
 * concurrent log calls therefore do not interleave, and swapping the sink cannot race a call in
 * progress.
 */
#include "util/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

namespace lumora::util {
namespace {

std::mutex& log_mutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& current_sink() {
    static LogSink sink;
    return sink;
}

std::string_view level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only for a value outside the three enumerators; it falls back to info.
    return "info";
}

std::string utc_timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

void log(LogLevel level, std::string_view message) {
    const std::lock_guard lock(log_mutex());
    // A sink receives the message unaltered; the control-character masking below applies only to
    // stderr.
    if (current_sink()) {
        current_sink()(level, message);
        return;
    }
    // Control characters from request data must not forge extra log lines.
    std::string line = utc_timestamp();
    line += ' ';
    line += level_name(level);
    line += ' ';
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        line += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

LogSink set_log_sink(LogSink sink) {
    const std::lock_guard lock(log_mutex());
    return std::exchange(current_sink(), std::move(sink));
}

}  // namespace lumora::util
