#include "api/downloads.hpp"

#include <httplib.h>

#include <string>

#include "api/path_table.hpp"
#include "server/page_files.hpp"

namespace lumora::api {

bool is_downloads_path(std::string_view path) { return path.starts_with(kDownloadsPrefix); }

void mount_downloads(PathTable& server, const std::filesystem::path& root) {
    // One segment only: a decoded "%2F" leaves more than one and is not matched.
    server.Get(std::string(kDownloadsPrefix) + "([^/]+)",
               [root](const httplib::Request& req, httplib::Response& res) {
                   server::serve_download_file(root, req.matches[1].str(), req, res);
               });
}

}  // namespace lumora::api
