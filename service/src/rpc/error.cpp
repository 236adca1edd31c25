/*
 * Builds the opened error object, with the numeric code and message on top, the code's name and
 * HTTP status under data, and the path added only when one is given.
 */
#include "rpc/error.hpp"

namespace lumora::rpc {

wire::Value error_value(Code code, std::string_view message, std::optional<std::string_view> path) {
    const CodeInfo& entry = info(code);
    wire::Value data = wire::Value::object({
        {"code", wire::Value(entry.name)},
        {"httpStatus", wire::Value(entry.http_status)},
    });
    if (path) {
        data.set_member("path", wire::Value(*path));
    }
    return wire::Value::object({
        {"code", wire::Value(entry.number)},
        {"message", wire::Value(message)},
        {"data", data},
    });
}

}  // namespace lumora::rpc
