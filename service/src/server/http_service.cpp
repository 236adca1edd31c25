#include "server/http_service.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "api/downloads.hpp"
#include "api/mail_paths.hpp"
#include "api/path_table.hpp"
#include "api/reverse_geocode.hpp"
#include "api/routes.hpp"
#include "rpc/endpoint.hpp"
#include "server/http_server.hpp"
#include "server/page_files.hpp"
#include "server/request_gate.hpp"
#include "util/log.hpp"

namespace lumora::server {
namespace {

std::filesystem::path canonical_folder(const std::filesystem::path& dir, std::string_view flag) {
    std::error_code ec;
    std::filesystem::path root = std::filesystem::canonical(dir, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        throw std::invalid_argument(std::string(flag) + " " + dir.string() + " is not a folder");
    }
    return root;
}

std::string_view status_text(int status) {
    switch (status) {
        case 400:
            return "请求格式错误";
        case 403:
            return "不接受来自其他网站的请求";
        case 404:
            return "未找到";
        case 405:
            return "不支持该请求方法";
        case 413:
            return "请求体过大";
        case 414:
            return "请求地址过长";
        case 415:
            return "请求体必须是 JSON(Content-Type: application/json)";
        case 416:
            return "请求的范围无法满足";
        case 421:
            return "请求的主机名不是本服务";
        default:
            return status < 500 ? "请求错误" : "服务器内部错误";
    }
}

// An error written the way its path answers: sealed under /rpc, where the
// page's transport reads only sealed errors, {"error": ...} elsewhere. The
// HTTP status stands; a sealed error carries the nearest code the page
// knows. A misdirected request (421) was never meant for this service, so
// it is told so in plain JSON on every path.
void write_error(const wire::Key& key, const httplib::Request& req, httplib::Response& res,
                 int status) {
    if (rpc::is_rpc_path(req.path) && status != 421) {
        res.set_content(rpc::answer_transport_failure(key, status).body, "application/json");
        res.set_header("Cache-Control", "no-store");
        res.status = status;
    } else {
        api::write_json_error(res, status, status_text(status));
    }
}

bool lists(std::string_view allow, std::string_view method) {
    for (std::size_t start = 0; start < allow.size();) {
        const std::size_t end = std::min(allow.find(", ", start), allow.size());
        if (allow.substr(start, end - start) == method) {
            return true;
        }
        start = end + 2;
    }
    return false;
}

}  // namespace

HttpService::HttpService(store::Store& store, const rpc::Router& router, ServiceConfig config)
    : store_(store),
      router_(router),
      config_(std::move(config)),
      server_(std::make_unique<HttpServer>(config_.limits)),
      paths_(std::make_unique<api::PathTable>(*server_)),
      cors_({std::string(api::kInAppOrigin)}) {
    if (config_.web_root) {
        config_.web_root = canonical_folder(*config_.web_root, "--web-root");
    }
    if (config_.downloads) {
        config_.downloads = canonical_folder(*config_.downloads, "--downloads");
    }
    install_handlers();
}

HttpService::~HttpService() = default;

void HttpService::install_handlers() {
    httplib::Server& http = *server_;

    // A refused request is answered before its body is read, and never gets
    // a 100 Continue inviting it.
    http.set_expect_100_continue_handler(
        [this](const httplib::Request& req, httplib::Response& res) {
            return refuse(req, res) ? res.status : 100;
        });

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (refuse(req, res)) {
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method == "OPTIONS") {
            // Preflight for any path; the CORS headers come with every
            // answer (post-routing), so only the status is set here.
            res.status = 204;
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool page_request =
            (req.method == "GET" || req.method == "HEAD") && !api::is_api_path(req.path) &&
            !rpc::is_rpc_path(req.path) && !api::is_downloads_path(req.path) &&
            !api::is_dev_page_path(req.path) && req.path != api::kReverseGeocodePath;
        if (config_.web_root && page_request) {
            serve_page_file(*config_.web_root, req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    rpc::mount_rpc(http, router_, config_.key, store_);
    api::mount_api(*paths_, store_, config_.demo, config_.orders, config_.support);
    if (config_.downloads) {
        api::mount_downloads(*paths_, *config_.downloads);
    }
    // A body without a length (chunked) is cut off here; one that announces
    // its length is refused by the gate before it is read, at its path's
    // own limit.
    http.set_payload_max_length(std::max(config_.max_body_bytes, paths_->largest_body_limit()));

    // Whatever the HTTP layer refused by itself (no route, a method the path
    // does not answer, body or address too long, unreadable request) still
    // gets an answer the caller can read.
    server_->on_error([this](const httplib::Request& req, httplib::Response& res) {
        const std::string allow = methods_at(req.path);
        if (!allow.empty() && (res.status == 404 || res.status == 405) &&
            !lists(allow, req.method)) {
            res.status = 405;
            res.set_header("Allow", allow);
        }
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        write_error(config_.key, req, res, res.status);
        return httplib::Server::HandlerResponse::Handled;
    });

    http.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(std::move(error));
            } catch (const std::exception& e) {
                util::log_error(req.method + " " + req.path + " failed: " + e.what());
            } catch (...) {
                util::log_error(req.method + " " + req.path + " failed");
            }
            write_error(config_.key, req, res, 500);
        });

    http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // get_header_value answers a copy; keep it alive while it is compared.
        const std::string origin = req.get_header_value("Origin");
        const bool has_origin = req.has_header("Origin");
        for (const auto& [name, value] : cors_.headers_for(
                 has_origin ? std::optional<std::string_view>(origin) : std::nullopt)) {
            res.set_header(name, value);
        }
    });

    // Method, path (never the query, which carries sealed inputs) and status.
    server_->on_log([](const httplib::Request& req, const httplib::Response& res) {
        util::log_info(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

bool HttpService::refuse(const httplib::Request& req, httplib::Response& res) const {
    const std::optional<int> status = gate_->refusal(req);
    if (!status) {
        return false;
    }
    // The error handler writes the body.
    res.status = *status;
    return true;
}

std::string HttpService::methods_at(const std::string& path) const {
    if (api::is_api_path(path) || api::is_downloads_path(path) || api::is_dev_page_path(path) ||
        path == api::kReverseGeocodePath) {
        return paths_->allowed_methods(path);
    }
    if (rpc::is_rpc_path(path)) {
        return "GET, POST, OPTIONS";
    }
    // Everything else is the page, when there is one.
    return config_.web_root ? "GET, HEAD, OPTIONS" : "";
}

int HttpService::bind(const std::string& host, int port) {
    const int bound = server_->bind(host, port);
    if (bound <= 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    cors_ = api::CorsPolicy::for_service(host, bound);
    gate_ = std::make_unique<RequestGate>(
        host, bound, cors_, config_.max_body_bytes,
        [this](const std::string& path) {
            return rpc::is_rpc_path(path) || paths_->takes_json(path);
        },
        [this](const std::string& path) { return paths_->body_limit(path); });
    return bound;
}

bool HttpService::serve() {
    {
        const std::lock_guard lock(state_mutex_);
        if (stopping_) {
            return true;
        }
        serving_ = true;
    }
    const bool ok = server_->listen_after_bind();
    finished_ = true;
    return ok;
}

void HttpService::stop() {
    {
        const std::lock_guard lock(state_mutex_);
        stopping_ = true;
        if (!serving_) {
            return;
        }
    }
    // serve() has begun; the server only accepts stop() once its accept
    // loop runs, so wait for that (or for serve() to have ended).
    while (!server_->is_running() && !finished_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop_serving();
}

}  // namespace lumora::server
