// Small text helpers shared by the service's parsers.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace lumora::util {

// ASCII case-insensitive equality: header names, schemes, currency codes.
inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace lumora::util
