// Helpers shared by the TypedJson and value tests: the non-finite numbers,
// the format's message for a failure, and building and releasing values.
#pragma once

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "wire/typed_json.hpp"
#include "wire/value.hpp"

namespace lumora::wire::test_support {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs f and returns the FormatError message it throws ("" if none).
template <class F>
std::string format_error_of(F&& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Releases a possibly cyclic value at the end of a test.
struct Released {
    Value v;
    ~Released() { release_graph(v); }
};

inline Value object(std::vector<std::pair<std::string, Value>> members) {
    return Value::object(std::move(members));
}

inline Value nested_arrays(int depth) {
    Value v = Value::array();
    for (int i = 0; i < depth; ++i) v = Value::array({v});
    return v;
}

}  // namespace lumora::wire::test_support
