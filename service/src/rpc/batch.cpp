/*
 * Answers one RPC HTTP request: answer_batch first refuses a request that is wrong as a whole,
 * then parses the input object, cuts the procedure list at commas and runs each call through
 * run_call with the input found under its index. run_call finds the procedure, checks that the
 * HTTP method fits its kind, opens the sealed input, runs the handler and seals the result or
 * error. Each outcome becomes one array element, and the first non-200 outcome decides the
 * response status.
 */
#include "rpc/batch.hpp"

#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "rpc/error.hpp"
#include "util/log.hpp"
#include "wire/typed_json.hpp"

namespace lumora::rpc {
namespace {

// The one message clients see for any internal failure; the exception text goes only to the log.
constexpr std::string_view kInternalMessage = "服务器内部错误,请稍后再试";

// element goes into the answer array; status feeds the status of the whole response.
struct CallOutcome {
    nlohmann::json element;
    int status = 200;
};

// Returns views into list: "a.b,c.d" gives "a.b" and "c.d", "a," gives "a" and "", and an empty
// list gives a single empty path, which the router then fails to find.
std::vector<std::string_view> split_paths(std::string_view list) {
    std::vector<std::string_view> paths;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            paths.push_back(list.substr(start));
            return paths;
        }
        paths.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

// Used only to name the method a procedure expects in the refusal message.
std::string_view method_name(ProcedureKind kind) {
    return kind == ProcedureKind::Query ? "GET" : "POST";
}

// Releases an opened input's graph however the call ends, so that cycles
// sent by a client cannot keep memory alive.
class InputGuard {
public:
    explicit InputGuard(wire::Value& value) : value_(value) {}
    ~InputGuard() { wire::release_graph(value_); }
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;
    InputGuard(InputGuard&&) = delete;
    InputGuard& operator=(InputGuard&&) = delete;

private:
    wire::Value& value_;
};

// Builds a sealed error element that carries the call's path, with the HTTP status of its code.
CallOutcome failure(const wire::Key& key, Code code, std::string_view message,
                    std::string_view path) {
    return {nlohmann::json{{"error", wire::seal_value(error_value(code, message, path), key)}},
            info(code).http_status};
}

CallOutcome run_call(const Router& router, const wire::Key& key, HttpMethod method,
                     std::string_view path, const nlohmann::json* sealed_input,
                     const Context& context) {
    const Procedure* procedure = router.find(path);
    if (procedure == nullptr) {
        return failure(key, Code::NotFound, "未找到该接口", path);
    }
    // Queries need GET and everything else needs POST; e.g. a mutation sent by GET is answered
    // METHOD_NOT_SUPPORTED with 405.
    const bool method_fits =
        (procedure->kind == ProcedureKind::Query) == (method == HttpMethod::Get);
    if (!method_fits) {
        return failure(key, Code::MethodNotSupported,
                       "该接口只接受 " + std::string(method_name(procedure->kind)) + " 请求", path);
    }

    // Stays default-constructed when the call has no input member.
    wire::Value input;
    if (sealed_input != nullptr) {
        // A call's input must be the sealed form, a JSON string; a raw object is refused as
        // BadRequest.
        if (!sealed_input->is_string()) {
            return failure(key, Code::BadRequest, "请求参数格式错误", path);
        }
        // Why opening failed is logged; the client gets only the generic unparseable-input
        // message.
        try {
            input = wire::open_value(sealed_input->get_ref<const std::string&>(), key);
        } catch (const std::exception& e) {
            util::log_info("rpc " + std::string(path) + ": input refused: " + e.what());
            return failure(key, Code::BadRequest, "请求参数无法解析", path);
        } catch (...) {
            util::log_info("rpc " + std::string(path) + ": input refused");
            return failure(key, Code::BadRequest, "请求参数无法解析", path);
        }
    }
    InputGuard guard(input);

    try {
        // Sealing the output sits inside the try, so a result that cannot be sealed becomes
        // INTERNAL_SERVER_ERROR like any other std::exception.
        const wire::Value output = procedure->handler(context, input);
        return {
            nlohmann::json{{"result", {{"type", "data"}, {"data", wire::seal_value(output, key)}}}},
            200};
    } catch (const Error& e) {
        return failure(key, e.code(), e.what(), path);
    } catch (const std::exception& e) {
        util::log_error("rpc " + std::string(path) + " failed: " + e.what());
    } catch (...) {
        util::log_error("rpc " + std::string(path) + " failed with a non-standard exception");
    }
    return failure(key, Code::InternalServerError, kInternalMessage, path);
}

}  // namespace

// The error carries no path because it belongs to no single call.
HttpAnswer whole_request_error(const wire::Key& key, Code code, std::string_view message) {
    const nlohmann::json body{{"error", wire::seal_value(error_value(code, message), key)}};
    return {info(code).http_status, body.dump()};
}

HttpAnswer answer_batch(const Router& router, const wire::Key& key, const BatchRequest& request,
                        const Context& context) {
    // Checks run in order: method, then batch=1, then a non-empty procedure list.
    if (request.method == HttpMethod::Other) {
        return whole_request_error(key, Code::MethodNotSupported, "只支持 GET 和 POST 请求");
    }
    if (!request.batch_flag) {
        return whole_request_error(key, Code::BadRequest, "缺少 batch=1 参数");
    }
    if (request.procedures.empty()) {
        return whole_request_error(key, Code::BadRequest, "请求中没有要调用的接口");
    }

    // Without input the object stays empty, so each lookup below misses and every call runs with
    // no input.
    nlohmann::json inputs = nlohmann::json::object();
    if (request.input && !request.input->empty()) {
        // Parsed without exceptions: invalid JSON comes back as a discarded value and is answered
        // as PARSE_ERROR.
        inputs = nlohmann::json::parse(*request.input, nullptr, /*allow_exceptions=*/false);
        if (inputs.is_discarded()) {
            return whole_request_error(key, Code::ParseError, "请求参数不是有效的 JSON");
        }
        if (!inputs.is_object()) {
            return whole_request_error(key, Code::BadRequest, "请求参数必须是 JSON 对象");
        }
    }

    const std::vector<std::string_view> paths = split_paths(request.procedures);
    nlohmann::json elements = nlohmann::json::array();
    int status = 200;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Inputs are keyed by the call's position as a decimal string: "0" for the first call, "1"
        // for the second.
        const auto member = inputs.find(std::to_string(i));
        const nlohmann::json* sealed_input = member == inputs.end() ? nullptr : &*member;
        CallOutcome outcome = [&] {
            try {
                return run_call(router, key, request.method, paths[i], sealed_input, context);
            } catch (const std::exception& e) {
                // Only sealing the answer itself can land here.
                util::log_error("rpc " + std::string(paths[i]) +
                                ": answer not sealed: " + e.what());
                return failure(key, Code::InternalServerError, kInternalMessage, paths[i]);
            }
        }();
        // The first failing call sets the status: calls answering 200, 404, 500 give 404, and a
        // batch of only 200s gives 200.
        if (status == 200 && outcome.status != 200) {
            status = outcome.status;
        }
        elements.push_back(std::move(outcome.element));
    }
    return {status, elements.dump()};
}

}  // namespace lumora::rpc
