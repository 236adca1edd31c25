/*
 * Builds the progress payload and decides after each chunk whether an event is due.
 */
#include "update/progress.hpp"

namespace lumora::update {

nlohmann::json progress_payload(const DownloadProgress& progress) {
    return {{"downloaded", progress.downloaded}, {"total", progress.total}};
}

bool ProgressSchedule::add(std::uint64_t chunk_bytes) {
    downloaded_ += chunk_bytes;
    const bool finished = total_ > 0 && downloaded_ >= total_;
    // With a total of 1000000 and 100000-byte chunks, events come at 300000, 600000 and 900000,
    // and then at 1000000 because the download is finished.
    if (!finished && downloaded_ - last_emitted_ < kProgressStep) return false;
    last_emitted_ = downloaded_;
    return true;
}

}  // namespace lumora::update
