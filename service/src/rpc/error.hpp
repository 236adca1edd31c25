// What a procedure throws to answer with an error the page can act on, and
// the opened shape of that error on the wire.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rpc/error_code.hpp"
#include "wire/value.hpp"

namespace lumora::rpc {

// The message is shown to users as it stands (mostly Chinese), so it must
// never carry internal detail.
class Error : public std::runtime_error {
public:
    Error(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}
    Error(CodeName name, const std::string& message) : Error(name.code(), message) {}

    Code code() const { return code_; }

private:
    Code code_;
};

// {code: <number>, message, data: {code: <NAME>, httpStatus, path}}; path is
// left out for failures of a whole request.
wire::Value error_value(Code code, std::string_view message,
                        std::optional<std::string_view> path = std::nullopt);

}  // namespace lumora::rpc
