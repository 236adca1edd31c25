// Where a downloaded image is written: a directory of its own, made afresh
// in the temporary folder and readable by this user only, holding one file
// created exclusively. Nothing another user placed there (a link, a file
// made in advance) can receive or swap the image. Both go when the target
// is dropped.
#pragma once

#include <optional>
#include <string>

namespace lumora::update {

inline constexpr const char* kImageFileName = "lumora-update.dmg";

class DownloadTarget {
public:
    explicit DownloadTarget(std::string temp_folder) : temp_folder_(std::move(temp_folder)) {}
    ~DownloadTarget();
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;

    // Makes the directory and the file (mode 0600) and opens it for writing.
    // Returns the system's description of the error on failure.
    std::optional<std::string> create();
    // Writes all of data, retrying partial and interrupted writes.
    std::optional<std::string> write(const char* data, std::size_t size);
    // Closes the file, keeping it until the target is dropped.
    std::optional<std::string> close();

    bool created() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string temp_folder_;
    std::string directory_;
    std::string path_;
    int fd_ = -1;
};

// The user's own temporary folder.
std::string user_temp_folder();

}  // namespace lumora::update
