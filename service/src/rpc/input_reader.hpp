// Checks a procedure's input before domain code sees it. Every failure throws
// rpc::Error BAD_REQUEST with a message that names the field, so the page can
// show it as it stands.
//
//   rpc::InputReader in(input);
//   const std::string email = in.require_string("email", 254);
//   const std::int64_t quantity = in.optional_int("quantity", 1, 999).value_or(1);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wire/value.hpp"

namespace lumora::rpc {

class InputReader {
public:
    // Field reads treat an undefined or null input as an object without
    // members, so procedures whose fields are all optional accept no input.
    // Any other non-object input fails on the first field read.
    explicit InputReader(const wire::Value& input) : input_(input) {}

    // Insists on an object (undefined and null included as failures).
    const InputReader& require_object() const;

    // Text of 1 to max_chars characters (Unicode code points).
    std::string require_string(std::string_view field, std::size_t max_chars) const;
    // Absent (undefined or null) gives nullopt; the empty text is allowed.
    std::optional<std::string> optional_string(std::string_view field, std::size_t max_chars) const;

    // A number without a fractional part, within [min, max].
    std::int64_t require_int(std::string_view field, std::int64_t min, std::int64_t max) const;
    std::optional<std::int64_t> optional_int(std::string_view field, std::int64_t min,
                                             std::int64_t max) const;

    bool require_bool(std::string_view field) const;
    std::optional<bool> optional_bool(std::string_view field) const;

    // The member's value, or nullptr when absent (undefined or null).
    const wire::Value* member(std::string_view field) const;

private:
    const wire::Value& checked_member(std::string_view field) const;

    const wire::Value& input_;
};

// Number of Unicode code points in UTF-8 text.
std::size_t count_code_points(std::string_view utf8);

}  // namespace lumora::rpc
