#include "server/page_files.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/routes.hpp"
#include "server/web_root.hpp"

namespace lumora::server {
namespace {

// A file the answer reads while it is being sent, so that neither a page
// file nor an installer of many megabytes is ever held in memory whole. The
// size is taken from the opened file, and every read asks for an exact
// place, so the answer never depends on a position shared between reads.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    OpenFile(OpenFile&&) = delete;
    OpenFile& operator=(OpenFile&&) = delete;

    // Its length in bytes; nothing when it could not be opened.
    std::optional<std::size_t> size() const {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(info.st_size);
    }

    // Sends the next piece of the `length` bytes at `offset`. False when the
    // file ends before them (it shrank since its size was sent) or cannot be
    // read: the answer can no longer be whole, so the connection ends rather
    // than waiting for bytes that will never come.
    bool send_piece(std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        const std::size_t want = std::min(length, kPiece);
        if (buffer_.size() < want) {
            buffer_.resize(want);  // a small file never takes a whole piece of memory
        }
        ssize_t got = -1;
        do {
            got = ::pread(fd_, buffer_.data(), want, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            return false;
        }
        return sink.write(buffer_.data(), static_cast<std::size_t>(got));
    }

private:
    static constexpr std::size_t kPiece = std::size_t{64} * 1024;
    int fd_;
    std::vector<char> buffer_;
};

void send(const std::filesystem::path& file, bool immutable, const httplib::Request& req,
          httplib::Response& res) {
    auto opened = std::make_shared<OpenFile>(file);
    const std::optional<std::size_t> file_size = opened->size();
    if (!file_size) {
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
                                  : answer_range(req.get_header_value("Range"), *file_size);
    const std::string type(content_type_for(file));
    const std::string size = std::to_string(*file_size);
    const auto stream = [&res, &type, &opened](std::size_t start, std::size_t length) {
        if (length == 0) {
            // The library frames an answer from a provider only when it has
            // bytes; an empty one is an empty body.
            res.set_content(std::string(), type);
            return;
        }
        res.set_content_provider(
            length, type,
            [opened, start](std::size_t offset, std::size_t left, httplib::DataSink& sink) {
                return opened->send_piece(start + offset, left, sink);
            });
    };
    switch (range.kind) {
        case RangeAnswer::Kind::Whole:
            res.status = 200;
            stream(0, *file_size);
            return;
        case RangeAnswer::Kind::Part:
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range.offset) + "-" +
                                                std::to_string(range.offset + range.length - 1) +
                                                "/" + size);
            stream(range.offset, range.length);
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
