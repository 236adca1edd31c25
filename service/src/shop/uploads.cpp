/*
 * Recognises uploaded pictures by their leading bytes and keeps them in the uploads table under
 * random names. sniff_image walks the kKnownTypes table and takes the first entry whose signatures
 * all match. store_upload names the picture from kNameAlphabet plus the sniffed extension and
 * inserts the bytes with their type, size, owner and time. is_upload_name checks that a requested
 * name has exactly that form before find_upload or upload_owner read the row by name.
 */
#include "shop/uploads.hpp"

#include <array>
#include <stdexcept>

#include "shop/orders_random.hpp"

namespace lumora::shop {
namespace {

// is_name_char uses the same alphabet, so a name holding upper-case letters or punctuation is
// never looked up.
constexpr std::string_view kNameAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
// 32 symbols of 36: about 165 random bits, so a picture's address cannot be
// guessed.
constexpr std::size_t kNameChars = 32;

// A run of bytes that must appear at the given distance from the start of the upload.
struct Signature {
    std::size_t offset;
    std::string_view bytes;
};

// Types that need one marker leave the second signature empty at offset 0; has() accepts an empty
// signature for any input.
struct KnownType {
    ImageType type;
    // Every signature must be present.
    std::array<Signature, 2> signatures;
};

using namespace std::string_view_literals;

// Order matters: the first matching entry wins. The GIF type appears twice so either marker is
// accepted under one type. WebP needs two markers, one at the start and one eight bytes in.
// is_upload_name also reads the extensions from this table.
constexpr std::array kKnownTypes{
    KnownType{{"image/png", "png"}, {{{0, "\x89PNG\r\n\x1a\n"sv}, {0, ""sv}}}},
    KnownType{{"image/jpeg", "jpg"}, {{{0, "\xff\xd8\xff"sv}, {0, ""sv}}}},
    KnownType{{"image/gif", "gif"}, {{{0, "GIF87a"sv}, {0, ""sv}}}},
    KnownType{{"image/gif", "gif"}, {{{0, "GIF89a"sv}, {0, ""sv}}}},
    KnownType{{"image/webp", "webp"}, {{{0, "RIFF"sv}, {8, "WEBP"sv}}}},
};

bool has(std::string_view bytes, const Signature& signature) {
    // The length test comes first, so input too short for the signature yields false instead of
    // substr throwing; for example 5 bytes against a 4-byte signature at offset 8 fails because 5
    // < 12.
    return bytes.size() >= signature.offset + signature.bytes.size() &&
           bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes;
}

bool is_name_char(char c) { return kNameAlphabet.find(c) != std::string_view::npos; }

}  // namespace

std::optional<ImageType> sniff_image(std::string_view bytes) {
    for (const KnownType& known : kKnownTypes) {
        if (has(bytes, known.signatures[0]) && has(bytes, known.signatures[1])) {
            return known.type;
        }
    }
    return std::nullopt;
}

bool is_upload_name(std::string_view name) {
    // The length must exceed 33 so that index 32 exists and the extension is not empty; a name
    // such as 32 symbols plus ".png" has 36 characters.
    if (name.size() <= kNameChars + 1 || name[kNameChars] != '.') {
        return false;
    }
    for (const char c : name.substr(0, kNameChars)) {
        if (!is_name_char(c)) {
            return false;
        }
    }
    const std::string_view extension = name.substr(kNameChars + 1);
    for (const KnownType& known : kKnownTypes) {
        if (known.type.extension == extension) {
            return true;
        }
    }
    return false;
}

std::string store_upload(store::Database& db, std::string_view bytes, const ImageType& type,
                         std::string_view owner, std::int64_t now) {
    // Rejects an empty upload and anything over kMaxUploadBytes by throwing std::invalid_argument.
    if (bytes.empty() || bytes.size() > kMaxUploadBytes) {
        throw std::invalid_argument("an upload must hold 1 byte to 5 MiB");
    }
    std::string name = random_text(kNameAlphabet, kNameChars);
    name += '.';
    name += type.extension;
    // The blob is bound with SQLITE_TRANSIENT, so SQLite copies the bytes before the caller's
    // buffer goes away; size stores their length.
    db.prepare(
          "INSERT INTO uploads (name, mime, bytes, size, owner, created_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind_text(1, name)
        .bind_text(2, type.mime)
        .bind_blob(3, bytes)
        .bind_int(4, static_cast<std::int64_t>(bytes.size()))
        .bind_text(5, owner)
        .bind_int(6, now)
        .run();
    return name;
}

std::optional<StoredUpload> find_upload(store::Database& db, std::string_view name) {
    store::Statement query = db.prepare("SELECT mime, bytes FROM uploads WHERE name = ?1");
    query.bind_text(1, name);
    // No row means the name was never stored; nothing is returned rather than an empty picture.
    if (!query.step()) {
        return std::nullopt;
    }
    return StoredUpload{query.column_text(0), query.column_blob(1)};
}

std::optional<std::string> upload_owner(store::Database& db, std::string_view name) {
    // Selects only the owner column, so the picture's bytes are not loaded.
    store::Statement query = db.prepare("SELECT owner FROM uploads WHERE name = ?1");
    query.bind_text(1, name);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.column_text(0);
}

}  // namespace lumora::shop
