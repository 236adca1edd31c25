#include "update/system_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace lumora::update {

namespace {

std::string error_text(int code) { return std::generic_category().message(code); }

// Exchanges two names in one step, or moves staged to a dest that must not
// exist; either way no moment passes without a whole bundle at dest.
int exchange(const std::string& staged, const std::string& dest, bool dest_exists) {
#ifdef __APPLE__
    return ::renamex_np(staged.c_str(), dest.c_str(), dest_exists ? RENAME_SWAP : RENAME_EXCL);
#else
    return ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, dest.c_str(),
                       dest_exists ? RENAME_EXCHANGE : RENAME_NOREPLACE);
#endif
}

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::variant<std::vector<std::string>, std::string> SystemFiles::list(const std::string& dir) {
    const std::unique_ptr<DIR, CloseDir> stream(::opendir(dir.c_str()));
    if (!stream) return error_text(errno);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

std::optional<std::string> SystemFiles::swap_in(const std::string& staged,
                                                const std::string& dest) {
    if (exchange(staged, dest, true) == 0) return std::nullopt;
    if (errno != ENOENT) return error_text(errno);
    // Nothing at dest yet: a plain move, refused if something appeared meanwhile.
    if (exchange(staged, dest, false) == 0) return std::nullopt;
    return error_text(errno);
}

}  // namespace lumora::update
