// The HTTP face of the service: the RPC endpoint, the plain /api/ paths, the
// page from --web-root, CORS on every answer, and JSON (or, under /rpc,
// sealed) errors for everything the HTTP layer refuses by itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/cors.hpp"
#include "rpc/router.hpp"
#include "server/connection_limits.hpp"
#include "store/store.hpp"
#include "wire/seal.hpp"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumora::shop {
struct OrderRuntime;
struct SupportRuntime;
}  // namespace lumora::shop

namespace lumora::api {
class PathTable;
}

namespace lumora::server {

struct ServiceConfig {
    wire::Key key{};
    std::optional<std::filesystem::path> web_root;
    // --downloads: the installers served at /downloads/<name>.
    std::optional<std::filesystem::path> downloads;
    // --demo: also answer the development-only paths.
    bool demo = false;
    // The purchase paths' clock and settlement; none in a service without
    // orders.
    std::shared_ptr<const shop::OrderRuntime> orders;
    // The chat's clock and reply pace; the defaults when none is given.
    std::shared_ptr<const shop::SupportRuntime> support;
    // Mutation batches and JSON bodies; the page's largest request is far
    // below this. Paths that take pictures set their own limit.
    std::size_t max_body_bytes = std::size_t{4} * 1024 * 1024;
    // Threads, deadlines and sizes per connection; tests shorten them.
    ConnectionLimits limits;
};

class HttpServer;
class RequestGate;

class HttpService {
public:
    // The store and router must outlive the service. Throws
    // std::invalid_argument when web_root is not a folder.
    HttpService(store::Store& store, const rpc::Router& router, ServiceConfig config);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;
    HttpService(HttpService&&) = delete;
    HttpService& operator=(HttpService&&) = delete;

    // Binds and listens on host:port (0 picks a free port) and returns the
    // port; connections wait in the backlog until serve() runs. Throws
    // std::runtime_error when the address cannot be bound.
    int bind(const std::string& host, int port);
    // Answers requests until stop(); returns false when serving failed.
    bool serve();
    // Safe from any thread, before, during or after serve().
    void stop();

    const api::CorsPolicy& cors() const { return cors_; }

private:
    void install_handlers();
    // Sets the status to refuse the request with, if the gate refuses it.
    bool refuse(const httplib::Request& req, httplib::Response& res) const;
    // The Allow list of a path whose methods the service knows, or "".
    std::string methods_at(const std::string& path) const;

    store::Store& store_;
    const rpc::Router& router_;
    ServiceConfig config_;
    std::unique_ptr<HttpServer> server_;
    std::unique_ptr<api::PathTable> paths_;
    // Made by bind(), from the address the service listens on.
    std::unique_ptr<RequestGate> gate_;
    api::CorsPolicy cors_;

    std::mutex state_mutex_;
    bool stopping_ = false;
    bool serving_ = false;
    std::atomic<bool> finished_ = false;
};

}  // namespace lumora::server
