/*
 * Implements DownloadTarget over POSIX calls. create() makes a fresh directory with mkdtemp and
 * opens one file in it exclusively, write() and close() work on that descriptor, and the
 * destructor removes whatever create() managed to make.
 */
#include "update/download_target.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lumora::update {

namespace {

std::string error_text(int code) { return std::generic_category().message(code); }

}  // namespace

// Order matters: the file is unlinked before rmdir, which only removes an empty directory.
DownloadTarget::~DownloadTarget() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!directory_.empty()) ::rmdir(directory_.c_str());
}

std::optional<std::string> DownloadTarget::create() {
    std::string pattern = temp_folder_;
    // Example: "/tmp" and "/tmp/" both give "/tmp/lumora-update-XXXXXX".
    if (pattern.empty() || pattern.back() != '/') pattern.push_back('/');
    pattern += "lumora-update-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated buffer. It
    // creates the directory with mode 0700.
    if (::mkdtemp(buffer.data()) == nullptr) return error_text(errno);
    // Recorded before the open, so the destructor removes the directory even if opening the file
    // fails.
    directory_ = buffer.data();
    const std::string path = directory_ + "/" + kImageFileName;
    // O_EXCL together with O_NOFOLLOW makes the open fail if anything, including a symlink,
    // already has this name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return error_text(errno);
    fd_ = fd;
    path_ = path;
    return std::nullopt;
}

std::optional<std::string> DownloadTarget::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return error_text(errno);
        }
        // Partial writes advance the data pointer and loop until every byte is written.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

std::optional<std::string> DownloadTarget::close() {
    if (fd_ < 0) return std::nullopt;
    const int fd = fd_;
    // fd_ is cleared before closing, so the destructor never closes it a second time, even if
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) return error_text(errno);
    return std::nullopt;
}

std::string user_temp_folder() {
#ifdef __APPLE__
    // The per-user folder the system assigns, not whatever TMPDIR says.
    char buffer[1024];
    const size_t length = ::confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
    // confstr returns the size it needs including the NUL, so a result larger than the buffer
    // means the path was cut short and is not used.
    if (length > 0 && length <= sizeof buffer) return buffer;
#endif
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error ? "/tmp" : folder.string();
}

}  // namespace lumora::update
