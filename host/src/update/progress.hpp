// When a download tells the page how far it has come. A fast download must
// not flood the page with events, so they come at most once per 256 KiB,
// plus one at the start and, with a known length, one at the end.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace lumora::update {

inline constexpr std::uint64_t kProgressStep = 256 * 1024;

struct DownloadProgress {
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;  // the declared length; 0 when the server declares none
};

// The event's payload: {"downloaded":…,"total":…}, members in that order
// (the bridge's JSON keeps members sorted, which is that order).
nlohmann::json progress_payload(const DownloadProgress& progress);

// Counts the bytes of one download and says after each chunk whether an event
// is due. The first event (0 bytes) is the caller's to send.
class ProgressSchedule {
public:
    explicit ProgressSchedule(std::uint64_t total) : total_(total) {}

    // Adds a chunk's length; true when an event with progress() is due now.
    bool add(std::uint64_t chunk_bytes);
    DownloadProgress progress() const { return {downloaded_, total_}; }

private:
    std::uint64_t total_;
    std::uint64_t downloaded_ = 0;
    std::uint64_t last_emitted_ = 0;
};

}  // namespace lumora::update
