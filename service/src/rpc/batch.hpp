// One HTTP request of the RPC endpoint: a batch of calls, answered as a JSON
// array with one sealed result or sealed error per call, in call order. A
// request that cannot be read as a batch at all gets one sealed error object
// instead of the array.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rpc/error_code.hpp"
#include "rpc/router.hpp"
#include "wire/seal.hpp"

namespace lumora::rpc {

enum class HttpMethod { Get, Post, Other };

struct BatchRequest {
    HttpMethod method = HttpMethod::Get;
    // The part of the path after the mount, URL-decoded: "a.b,c.d".
    std::string_view procedures;
    // Whether the query string carries batch=1.
    bool batch_flag = false;
    // GET: the input parameter; POST: the body. Absent means every call's
    // input is undefined.
    std::optional<std::string_view> input;
};

struct HttpAnswer {
    int status = 200;
    std::string body;  // JSON
};

// Never throws for anything a client can send; a failure of the service
// itself inside a procedure is answered as that call's INTERNAL_SERVER_ERROR.
HttpAnswer answer_batch(const Router& router, const wire::Key& key, const BatchRequest& request,
                        const Context& context);

// {"error": <sealed error without path>} with the code's HTTP status.
HttpAnswer whole_request_error(const wire::Key& key, Code code, std::string_view message);

}  // namespace lumora::rpc
