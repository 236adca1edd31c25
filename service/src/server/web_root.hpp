// Serving the built page from a folder: index.html at "/", the hashed files
// under /assets/, and index.html again for any other page address so that a
// reload anywhere lands in the application. Only regular files inside the
// folder are ever read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace lumora::server {

enum class WebVerdict {
    File,      // serve `file`
    Fallback,  // serve the folder's index.html
    NotFound,  // a file was asked for and is not there
    Rejected,  // the address tries to leave the folder or reach a hidden file
};

struct WebLookup {
    WebVerdict verdict;
    std::filesystem::path file;
};

// root must be the canonical path of the folder; request_path is the
// URL-decoded path of the request.
WebLookup resolve_web_path(const std::filesystem::path& root, std::string_view request_path);

// Content type by file extension; application/octet-stream when unknown.
std::string_view content_type_for(const std::filesystem::path& file);

// What to send for a Range field on a file of `size` bytes. At most one part
// is ever sent: a field asking for several (however they overlap) is refused
// rather than assembled, as is a part that starts past the end or is
// written wrongly. A range unit other than bytes is not ours to refuse: the
// whole file goes out.
struct RangeAnswer {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::size_t offset = 0;
    std::size_t length = 0;
};
RangeAnswer answer_range(std::string_view range_field, std::size_t size);

}  // namespace lumora::server
