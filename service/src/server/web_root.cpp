/*
 * Maps a decoded request path onto a file under the page folder, and parses the Range field used
 * when sending it. resolve_web_path splits the path into segments, rejects any segment starting
 * with a dot, and joins the rest under root. It resolves links with weakly_canonical, then checks
 * that the result still lies under root. Anything that is not a regular file becomes a fallback to
 * index.html or a 404, as names_a_file decides. answer_range reduces a Range field to whole, one
 * part or unsatisfiable, and content_type_for picks a type from a fixed extension table.
 */
#include "server/web_root.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "util/text.hpp"

namespace lumora::server {
namespace fs = std::filesystem;
namespace {

// Empty segments are skipped: "/a//b/" gives "a" and "b", and "/" gives none. The loop runs until
// start passes the end, so a last segment without a trailing slash is kept.
std::vector<std::string_view> segments_of(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            segments.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return segments;
}

// Compares whole path components, not characters: with root /srv/web, /srv/web/a.js is inside but
// /srv/webx/a.js is not.
bool is_inside(const fs::path& root, const fs::path& candidate) {
    const auto [root_end, candidate_at] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return root_end == root.end();
}

// Hashed bundles live under /assets/; a missing one is a stale page asking
// for an old build, and answering it with HTML would only hide that.
bool names_a_file(const std::vector<std::string_view>& segments) {
    if (segments.empty()) {
        return false;
    }
    // A last segment with a dot counts as a file, so a missing "/favicon.ico" is NotFound while
    // "/orders/42" falls back to index.html.
    return segments.front() == "assets" || segments.back().find('.') != std::string_view::npos;
}

}  // namespace

WebLookup resolve_web_path(const fs::path& root, std::string_view request_path) {
    // A path not starting with "/", or holding a backslash or a NUL byte, is refused outright.
    if (!request_path.starts_with('/') ||
        request_path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
        return {WebVerdict::Rejected, {}};
    }
    const std::vector<std::string_view> segments = segments_of(request_path);
    for (const std::string_view segment : segments) {
        // ".", ".." and hidden files alike: none of them is part of the page.
        if (segment.starts_with('.')) {
            return {WebVerdict::Rejected, {}};
        }
    }
    fs::path candidate = root;
    for (const std::string_view segment : segments) {
        candidate /= fs::path(std::string(segment));
    }
    // "/" has no segments and is served as root/index.html.
    if (segments.empty()) {
        candidate /= "index.html";
    }

    std::error_code ec;
    // weakly_canonical follows links in the part that exists, so the inside check below sees where
    // a link really leads; a tail that does not exist is kept as written.
    const fs::path resolved = fs::weakly_canonical(candidate, ec);
    if (ec) {
        return {WebVerdict::NotFound, {}};
    }
    if (!is_inside(root, resolved)) {
        // A link inside the folder that points out of it.
        return {WebVerdict::Rejected, {}};
    }
    // A folder such as "/assets" is not a regular file and goes on to the NotFound or Fallback
    // choice.
    if (fs::is_regular_file(resolved, ec)) {
        return {WebVerdict::File, resolved};
    }
    return {names_a_file(segments) ? WebVerdict::NotFound : WebVerdict::Fallback, {}};
}

RangeAnswer answer_range(std::string_view range_field, std::size_t size) {
    using Kind = RangeAnswer::Kind;
    // The unit is compared in lowercase; a field with no "=" or with another unit returns Whole,
    // the default.
    range_field = util::trimmed(range_field);
    const std::size_t equals = range_field.find('=');
    std::string unit(range_field.substr(0, equals));
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (range_field.empty() || equals == std::string_view::npos || util::trimmed(unit) != "bytes") {
        return {};
    }
    const std::string_view wanted = util::trimmed(range_field.substr(equals + 1));
    const std::size_t dash = wanted.find('-');
    // A field asking for several ranges, or one with no dash, is Unsatisfiable.
    if (wanted.find(',') != std::string_view::npos || dash == std::string_view::npos) {
        return {Kind::Unsatisfiable};
    }
    const std::string_view first_text = wanted.substr(0, dash);
    const std::string_view last_text = wanted.substr(dash + 1);
    if (first_text.empty()) {
        // The last n bytes.
        const std::optional<std::size_t> suffix = util::decimal<std::size_t>(last_text);
        // For a 1000-byte file, "bytes=-200" gives offset 800 and length 200, and "bytes=-5000" is
        // cut to the whole file; "bytes=-0", or any suffix on an empty file, is Unsatisfiable.
        if (!suffix || *suffix == 0 || size == 0) {
            return {Kind::Unsatisfiable};
        }
        const std::size_t length = std::min(*suffix, size);
        return {Kind::Part, size - length, length};
    }
    const std::optional<std::size_t> first = util::decimal<std::size_t>(first_text);
    // An open end means the last byte: "bytes=500-" on 1000 bytes gives offset 500 and length 500.
    const std::optional<std::size_t> last = last_text.empty()
                                                ? std::optional<std::size_t>(size - 1)
                                                : util::decimal<std::size_t>(last_text);
    if (!first || !last || *first > *last || *first >= size) {
        return {Kind::Unsatisfiable};
    }
    // An end past the file is cut to its last byte: "bytes=0-1999" on 1000 bytes gives length
    // 1000. A start at or past the end was already refused above.
    return {Kind::Part, *first, std::min(*last, size - 1) - *first + 1};
}

std::string_view content_type_for(const fs::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".avif", "image/avif"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},
        // Installers from --downloads: a phone opens the package installer
        // only for the right type.
        {".apk", "application/vnd.android.package-archive"},
        {".dmg", "application/x-apple-diskimage"},
    }};
    // The extension is lowercased so "LOGO.PNG" matches. Only the last extension counts, so
    // "a.tar.gz" looks up ".gz" and gets application/octet-stream.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [ext, type] : kTypes) {
        if (ext == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace lumora::server
