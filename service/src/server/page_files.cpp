#include "server/page_files.hpp"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "api/routes.hpp"
#include "server/web_root.hpp"

namespace lumora::server {
namespace {

std::optional<std::string> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return content;
}

void send(const std::filesystem::path& file, bool immutable, const httplib::Request& req,
          httplib::Response& res) {
    std::optional<std::string> content = read_file(file);
    if (!content) {
        api::write_not_found(res);
        return;
    }
    res.set_header("X-Content-Type-Options", "nosniff");
    // Bundles carry a content hash in their names and never change;
    // index.html names the current ones and must always be asked again.
    res.set_header("Cache-Control", immutable ? "public, max-age=31536000, immutable" : "no-cache");
    res.set_header("Accept-Ranges", "bytes");
    // Answers carry no validators, so a conditional range (If-Range) can
    // never match: the whole file goes out.
    const RangeAnswer range = req.has_header("If-Range")
                                  ? RangeAnswer{}
                                  : answer_range(req.get_header_value("Range"), content->size());
    const std::string type(content_type_for(file));
    const std::string size = std::to_string(content->size());
    switch (range.kind) {
        case RangeAnswer::Kind::Whole:
            res.status = 200;
            res.set_content(*content, type);
            return;
        case RangeAnswer::Kind::Part:
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range.offset) + "-" +
                                                std::to_string(range.offset + range.length - 1) +
                                                "/" + size);
            res.set_content(content->substr(range.offset, range.length), type);
            return;
        case RangeAnswer::Kind::Unsatisfiable:
            // The body is the error handler's JSON, like any other refusal.
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + size);
            return;
    }
}

}  // namespace

void serve_page_file(const std::filesystem::path& root, const httplib::Request& req,
                     httplib::Response& res) {
    const WebLookup lookup = resolve_web_path(root, req.path);
    switch (lookup.verdict) {
        case WebVerdict::File:
            send(lookup.file, req.path.starts_with("/assets/"), req, res);
            return;
        case WebVerdict::Fallback: {
            // The same checks as a request for "/" itself.
            const WebLookup index = resolve_web_path(root, "/");
            if (index.verdict == WebVerdict::File) {
                send(index.file, false, req, res);
            } else {
                api::write_not_found(res);
            }
            return;
        }
        case WebVerdict::NotFound:
            api::write_not_found(res);
            return;
        case WebVerdict::Rejected:
            api::write_json_error(res, 400, "非法路径");
            return;
    }
}

void serve_download_file(const std::filesystem::path& root, std::string_view name,
                         const httplib::Request& req, httplib::Response& res) {
    // A name never reaches into a folder below the root; the page's lookup
    // then refuses hidden files and links that lead outside it.
    if (name.empty() || name.find('/') != std::string_view::npos) {
        api::write_not_found(res);
        return;
    }
    std::string path = "/";
    path += name;
    const WebLookup lookup = resolve_web_path(root, path);
    switch (lookup.verdict) {
        case WebVerdict::File:
            send(lookup.file, false, req, res);
            return;
        case WebVerdict::Rejected:
            api::write_json_error(res, 400, "非法路径");
            return;
        case WebVerdict::Fallback:
        case WebVerdict::NotFound:
            // No index stands in for a missing installer.
            api::write_not_found(res);
            return;
    }
}

}  // namespace lumora::server
