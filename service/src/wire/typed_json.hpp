// TypedJson: the text form of a Value, {"json": ..., "meta": {"values": ...,
// "referentialEqualities": ...}}, exactly as the page writes and reads it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "wire/value.hpp"

namespace lumora::wire {

// Every failure to read or write the format. what() is the format's own
// message ("Unknown transformation: ...", "__proto__ is not allowed as a
// property", ...).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string serialize(const Value& value);
// The same, refusing (FormatError) to build a text longer than max_text_bytes:
// a graph that shares nodes is written out in full at every occurrence.
std::string serialize(const Value& value, std::size_t max_text_bytes);
Value deserialize(const std::string& text);

}  // namespace lumora::wire
