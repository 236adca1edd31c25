// Pictures people upload (chat screenshots now, product pictures later).
//
// What a picture is gets decided by its leading bytes alone, never by the
// type or file name the sender claims: only PNG, JPEG, GIF and WebP are
// taken, so nothing that a browser could run as a page or a script (SVG,
// HTML) is ever stored and served back. A picture is kept under a random
// name the service makes, with the extension of its sniffed type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::size_t kMaxUploadBytes = std::size_t{5} * 1024 * 1024;

struct ImageType {
    std::string_view mime;       // "image/png"
    std::string_view extension;  // "png"
};

// The picture type the bytes begin with; nothing for anything else (or for
// too few bytes to tell).
std::optional<ImageType> sniff_image(std::string_view bytes);

// Whether the text has the shape of a name store_upload makes (32 lower-case
// letters and digits, a dot and a known extension), so that nothing else is
// ever looked up.
bool is_upload_name(std::string_view name);

// Stores the bytes (which must sniff as `type`) for `owner` and answers the
// new name. Runs inside the caller's transaction, if any.
std::string store_upload(store::Database& db, std::string_view bytes, const ImageType& type,
                         std::string_view owner, std::int64_t now);

struct StoredUpload {
    std::string mime;
    std::string bytes;
};

std::optional<StoredUpload> find_upload(store::Database& db, std::string_view name);

// Who the upload belongs to, without reading its bytes.
std::optional<std::string> upload_owner(store::Database& db, std::string_view name);

}  // namespace lumora::shop
