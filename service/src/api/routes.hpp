// The plain JSON paths under /api/ that the page reaches with ordinary
// fetch requests (not sealed).
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumora::store {
class Store;
}

namespace lumora::shop {
struct OrderRuntime;
struct SupportRuntime;
}  // namespace lumora::shop

namespace lumora::api {

class PathTable;

inline constexpr std::string_view kApiPrefix = "/api";

// "/api" or below it.
bool is_api_path(std::string_view path);

// The store must outlive the server. Unknown paths under /api/ are answered
// by the server's error handler through write_not_found, a known path asked
// with a method it does not answer by 405 (PathTable). The development-only
// paths exist only when demo is set.
// The order and recharge paths exist only when orders is given; the staff
// sign-in paths take its clock (the system's without it). The chat's
// paths take the default support runtime when none is given.
void mount_api(PathTable& server, store::Store& store, bool demo,
               const std::shared_ptr<const shop::OrderRuntime>& orders = nullptr,
               std::shared_ptr<const shop::SupportRuntime> support = nullptr);

// {"error": message} with the given status.
void write_json_error(httplib::Response& res, int status, std::string_view message);
void write_not_found(httplib::Response& res);

// 200 with the body as JSON, never cached.
void write_json_ok(httplib::Response& res, const nlohmann::json& body);
// The body as JSON with the given status, never cached.
void write_json_status(httplib::Response& res, int status, const nlohmann::json& body);

// The request's Idempotency-Key into `key` (left empty when the request has
// none: it is then carried out without replay protection). False after
// answering 400 when the field is repeated or is not 1 to 128 visible ASCII
// characters.
bool read_idempotency_key(const httplib::Request& req, httplib::Response& res,
                          std::optional<std::string>& key);

// A text member of 1 to max_bytes bytes of a JSON object, or nothing.
std::optional<std::string> json_text_member(const nlohmann::json& body, std::string_view name,
                                            std::size_t max_bytes);

// The request body as a JSON object, or nothing after answering 413 (over
// max_bytes) or 400 (anything but an object).
std::optional<nlohmann::json> json_object_body(const httplib::Request& req, httplib::Response& res,
                                               std::size_t max_bytes);

}  // namespace lumora::api
