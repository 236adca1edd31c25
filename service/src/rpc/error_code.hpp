// The error codes the page understands: a JSON-RPC style number, the name the
// page reads from data.code, and the HTTP status that goes with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumora::rpc {

enum class Code : std::uint8_t {
    ParseError,
    BadRequest,
    InternalServerError,
    NotImplemented,
    Unauthorized,
    Forbidden,
    NotFound,
    MethodNotSupported,
    Timeout,
    Conflict,
    PreconditionFailed,
    PayloadTooLarge,
    UnprocessableContent,
    TooManyRequests,
    ClientClosedRequest,
};

struct CodeInfo {
    Code code;
    std::string_view name;
    int number;
    int http_status;
};

inline constexpr std::array<CodeInfo, 15> kCodes{{
    {Code::ParseError, "PARSE_ERROR", -32700, 400},
    {Code::BadRequest, "BAD_REQUEST", -32600, 400},
    {Code::InternalServerError, "INTERNAL_SERVER_ERROR", -32603, 500},
    {Code::NotImplemented, "NOT_IMPLEMENTED", -32603, 501},
    {Code::Unauthorized, "UNAUTHORIZED", -32001, 401},
    {Code::Forbidden, "FORBIDDEN", -32003, 403},
    {Code::NotFound, "NOT_FOUND", -32004, 404},
    {Code::MethodNotSupported, "METHOD_NOT_SUPPORTED", -32005, 405},
    {Code::Timeout, "TIMEOUT", -32008, 408},
    {Code::Conflict, "CONFLICT", -32009, 409},
    {Code::PreconditionFailed, "PRECONDITION_FAILED", -32012, 412},
    {Code::PayloadTooLarge, "PAYLOAD_TOO_LARGE", -32013, 413},
    {Code::UnprocessableContent, "UNPROCESSABLE_CONTENT", -32022, 422},
    {Code::TooManyRequests, "TOO_MANY_REQUESTS", -32029, 429},
    {Code::ClientClosedRequest, "CLIENT_CLOSED_REQUEST", -32099, 499},
}};

constexpr const CodeInfo& info(Code code) {
    for (const CodeInfo& entry : kCodes) {
        if (entry.code == code) {
            return entry;
        }
    }
    return kCodes[2];  // unreachable: every enumerator has a row
}

constexpr std::optional<Code> code_named(std::string_view name) {
    for (const CodeInfo& entry : kCodes) {
        if (entry.name == name) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// A code written by name in handler code, checked while compiling:
// rpc::Error("NOT_FOUDN", ...) does not build.
class CodeName {
public:
    consteval CodeName(const char* name)  // NOLINT(google-explicit-constructor): reads as a name
        : code_(checked(name)) {}
    constexpr Code code() const { return code_; }

private:
    static consteval Code checked(const char* name) {
        const std::optional<Code> code = code_named(name);
        if (!code) {
            throw "unknown error code name";  // makes the constant evaluation fail
        }
        return *code;
    }
    Code code_;
};

}  // namespace lumora::rpc
