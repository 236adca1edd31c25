// The named values of the shared wire-format vectors (tests/vectors/README.md),
// built the way the page builds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wire/value.hpp"

namespace lumora::wire::vectors {

struct NamedCase {
    std::string name;
    Value (*build)();
};

// Every case of the table, in table order. Values with cycles must be
// released (release_graph) by the caller.
const std::vector<NamedCase>& named_cases();
const NamedCase* find_case(std::string_view name);

// { rate: 6.7, items: [...] } with `products` products built by the rule of
// the "catalogue" case.
Value catalogue(std::size_t products);

}  // namespace lumora::wire::vectors
