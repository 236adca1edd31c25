// Answers GET requests for the built page from --web-root.
#pragma once

#include <filesystem>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumora::server {

// root is the canonical folder path.
void serve_page_file(const std::filesystem::path& root, const httplib::Request& req,
                     httplib::Response& res);

}  // namespace lumora::server
