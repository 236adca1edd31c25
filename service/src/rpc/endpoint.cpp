/*
 * Links the HTTP server to the batch answerer: mount_rpc registers one handler for every verb
 * under the mount path, and the handler turns the httplib request into a BatchRequest and a
 * Context, calls answer_batch and writes the JSON answer as not cacheable. is_rpc_path and
 * answer_transport_failure let the HTTP layer recognise endpoint paths and answer its own early
 * failures as sealed errors.
 */
#include "rpc/endpoint.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace lumora::rpc {
namespace {

// Header names are lowercased, e.g. "Content-Type" becomes "content-type", so procedures can look
// them up in one case; the context keeps a pointer to the store.
Context context_of(const httplib::Request& req, store::Store& store) {
    Context context;
    context.remote_address = req.remote_addr;
    context.store = &store;
    context.headers.reserve(req.headers.size());
    for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        context.headers.emplace_back(std::move(lower), value);
    }
    return context;
}

// Any other method maps to Other, which answer_batch refuses with METHOD_NOT_SUPPORTED.
HttpMethod method_of(const std::string& method) {
    if (method == "GET") {
        return HttpMethod::Get;
    }
    if (method == "POST") {
        return HttpMethod::Post;
    }
    return HttpMethod::Other;
}

void write(httplib::Response& res, const HttpAnswer& answer) {
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
    // Every answer is specific to its request; nothing in between may keep it.
    res.set_header("Cache-Control", "no-store");
}

}  // namespace

// "/rpc" and "/rpc/a.b" belong to the endpoint; "/rpcx" does not, because the next character must
// be a slash.
bool is_rpc_path(std::string_view path) {
    return path.starts_with(kMountPath) &&
           (path.size() == kMountPath.size() || path[kMountPath.size()] == '/');
}

void mount_rpc(httplib::Server& server, const Router& router, const wire::Key& key,
               store::Store& store) {
    const httplib::Server::Handler handle = [&router, &key, &store](const httplib::Request& req,
                                                                    httplib::Response& res) {
        BatchRequest request;
        request.method = method_of(req.method);
        const std::string_view path = req.path;
        // "/rpc/a.b,c.d" gives "a.b,c.d"; plain "/rpc" gives an empty list, which answer_batch
        // refuses.
        request.procedures = path.size() > kMountPath.size() ? path.substr(kMountPath.size() + 1)
                                                             : std::string_view();
        request.batch_flag = req.get_param_value("batch") == "1";
        // Holds the query value that request.input points into; it must outlive the answer_batch
        // call below.
        std::string input;
        // A GET without an input parameter leaves the input absent; other methods carry none and
        // are refused later.
        if (request.method == HttpMethod::Get && req.has_param("input")) {
            input = req.get_param_value("input");
            request.input = input;
        } else if (request.method == HttpMethod::Post) {
            request.input = req.body;
        }
        write(res, answer_batch(router, key, request, context_of(req, store)));
    };
    // Matches "/rpc" alone or followed by a slash and anything, line breaks included.
    const std::string pattern = std::string(kMountPath) + R"((/[\s\S]*)?)";
    server.Get(pattern, handle);
    server.Post(pattern, handle);
    // The other verbs are mounted too, so they reach answer_batch and get a sealed 405 instead of
    // the server's own reply.
    server.Put(pattern, handle);
    server.Patch(pattern, handle);
    server.Delete(pattern, handle);
}

// Known statuses get their own code and message, e.g. 414 maps to PAYLOAD_TOO_LARGE; any other 4xx
// becomes BAD_REQUEST and everything else INTERNAL_SERVER_ERROR.
HttpAnswer answer_transport_failure(const wire::Key& key, int http_status) {
    switch (http_status) {
        case 413:
            return whole_request_error(key, Code::PayloadTooLarge, "请求体过大");
        case 414:
            return whole_request_error(key, Code::PayloadTooLarge, "请求地址过长");
        case 405:
            return whole_request_error(key, Code::MethodNotSupported, "只支持 GET 和 POST 请求");
        case 403:
            return whole_request_error(key, Code::Forbidden, "不接受来自其他网站的请求");
        case 415:
            return whole_request_error(key, Code::BadRequest,
                                       "请求体必须是 JSON(Content-Type: application/json)");
        case 408:
            return whole_request_error(key, Code::Timeout, "请求超时");
        case 404:
            return whole_request_error(key, Code::NotFound, "未找到该接口");
        default:
            if (http_status >= 400 && http_status < 500) {
                return whole_request_error(key, Code::BadRequest, "请求格式错误");
            }
            return whole_request_error(key, Code::InternalServerError, "服务器内部错误,请稍后再试");
    }
}

}  // namespace lumora::rpc
