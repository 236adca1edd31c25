/*
 * Reads the seal key from a file and hands it to wire::parse_key. It reads at most 4097 bytes,
 * trims whitespace at both ends, and then demands exactly 64 hexadecimal characters. Every failure
 * throws KeyFileError, which names only the path.
 */
#include "server/key_file.hpp"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>

namespace lumora::server {

wire::Key load_key_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw KeyFileError("cannot read the seal key file " + path);
    }
    // A key file is 64 characters and a newline; anything far larger is not
    // one, and is not read into memory.
    constexpr std::size_t kMaxBytes = 4096;
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount is the number of bytes actually read, so a shorter file shrinks text to its real
    // length: 64 hex characters and a newline become 65, and trimming leaves 64.
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::string_view key = text;
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front())) != 0) {
        key.remove_prefix(1);
    }
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())) != 0) {
        key.remove_suffix(1);
    }
    bool all_hex = key.size() == 64;
    for (const char c : key) {
        all_hex = all_hex && std::isxdigit(static_cast<unsigned char>(c)) != 0;
    }
    if (!all_hex) {
        throw KeyFileError("the seal key file " + path +
                           " must hold exactly 64 hexadecimal characters");
    }
    return wire::parse_key(key);
}

}  // namespace lumora::server
