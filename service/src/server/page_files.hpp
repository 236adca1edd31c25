// Answers GET requests for the built page from --web-root, and for the
// installers from --downloads.
#pragma once

#include <filesystem>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumora::server {

// root is the canonical folder path.
void serve_page_file(const std::filesystem::path& root, const httplib::Request& req,
                     httplib::Response& res);

// One installer by its plain file name (no folders, nothing hidden): the
// file with its length and a single byte range, as a page file is sent, or
// a JSON 404. root is the canonical folder path.
void serve_download_file(const std::filesystem::path& root, std::string_view name,
                         const httplib::Request& req, httplib::Response& res);

}  // namespace lumora::server
