// Fetches an update's disk image over https into a download target, telling
// the caller how far it has come. The body goes to disk chunk by chunk and is
// never held in memory as a whole.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "update/download_target.hpp"
#include "update/progress.hpp"

namespace lumora::update {

struct DownloadOptions {
    long connect_timeout_seconds = 30;
    // How long the transfer may receive nothing before it is given up.
    long idle_timeout_seconds = 60;
    // A trust anchor for a test's own local server, in addition to nothing:
    // when set it is the only one. The application never sets it.
    std::string test_ca_file;
    // Set from another thread to give the download up (the window is closing).
    const std::atomic<bool>* cancelled = nullptr;
};

using ProgressSink = std::function<void(const DownloadProgress&)>;

// Downloads url into target. Returns the message the command fails with, or
// nullopt once the whole declared body is on disk.
std::optional<std::string> download_with_progress(const std::string& url, DownloadTarget& target,
                                                  const ProgressSink& emit,
                                                  const DownloadOptions& options = {});

// "404 Not Found": a status as its number and standard reason phrase.
std::string http_status_text(long status);

}  // namespace lumora::update
