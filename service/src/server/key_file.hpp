// Reading the sealing key that the page was built with.
#pragma once

#include <stdexcept>
#include <string>

#include "wire/seal.hpp"

namespace lumora::server {

// The message names the file and the problem, never the file's content.
class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file holds 64 hexadecimal characters; surrounding whitespace is
// ignored.
wire::Key load_key_file(const std::string& path);

}  // namespace lumora::server
