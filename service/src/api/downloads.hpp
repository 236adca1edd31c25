// GET /downloads/<name>: the installers that the release record's download
// addresses point at, from the folder given with --downloads.
#pragma once

#include <filesystem>
#include <string_view>

namespace lumora::api {

class PathTable;

inline constexpr std::string_view kDownloadsPrefix = "/downloads/";

// "/downloads/" and below it; never a page address, with or without a folder.
bool is_downloads_path(std::string_view path);

// root is the canonical folder path; only plain file names in it are served.
void mount_downloads(PathTable& server, const std::filesystem::path& root);

}  // namespace lumora::api
