// Typed arrays: the constructor names the format knows and how each stores a
// number (new Uint8Array([256]) holds 0, new Uint8ClampedArray([1.5]) holds 2).
#pragma once

#include <string_view>
#include <vector>

namespace lumora::wire::detail {

bool is_typed_array_name(std::string_view constructor_name);

// Converts numbers as storing them into that typed array would. The name
// must be known.
void store_typed_elements(std::string_view constructor_name, std::vector<double>& elements);

}  // namespace lumora::wire::detail
