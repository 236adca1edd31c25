// The RPC endpoint on the HTTP server: GET for query batches, POST for
// mutation batches, under one mount path.
#pragma once

#include <string>

#include "rpc/batch.hpp"
#include "rpc/router.hpp"
#include "wire/seal.hpp"

namespace httplib {
class Server;
}

namespace lumora::store {
class Store;
}

namespace lumora::rpc {

inline constexpr std::string_view kMountPath = "/rpc";

// Whether an HTTP path belongs to the endpoint ("/rpc" or below it).
bool is_rpc_path(std::string_view path);

// The router, key and store must outlive the server.
void mount_rpc(httplib::Server& server, const Router& router, const wire::Key& key,
               store::Store& store);

// A failure the HTTP layer detected before the endpoint could look at the
// request (body or address too long, unknown method), as a sealed error.
HttpAnswer answer_transport_failure(const wire::Key& key, int http_status);

}  // namespace lumora::rpc
