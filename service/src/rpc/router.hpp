// Named procedures of the RPC endpoint. Domain code registers each one once at
// start-up:
//
//   router.query("account.me", [](const rpc::Context& ctx, const wire::Value& input) {
//       rpc::InputReader in(input);
//       const std::string token = in.require_string("sessionToken", 128);
//       ...
//       return wire::Value::object({{"email", wire::Value(email)}});
//   });
//
// A handler returns the value to send back or throws rpc::Error; any other
// exception becomes INTERNAL_SERVER_ERROR with a generic message.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/value.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::rpc {

enum class ProcedureKind { Query, Mutation };

// What a handler knows about the request besides its input.
struct Context {
    // Header names in lower case; values as received.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remote_address;
    store::Store* store = nullptr;

    // The first header of that name (any case), if present.
    std::optional<std::string_view> header(std::string_view name) const;
    // The token of an "authorization: Bearer <token>" header, if present.
    std::optional<std::string_view> bearer_token() const;
};

using Handler = std::function<wire::Value(const Context&, const wire::Value& input)>;

struct Procedure {
    ProcedureKind kind;
    Handler handler;
};

class Router {
public:
    // Paths are dotted names of letters, digits and underscores
    // ("namespace.procedure"). Registering a malformed or already taken path
    // throws std::invalid_argument: that is a mistake in the program.
    Router& query(std::string path, Handler handler);
    Router& mutation(std::string path, Handler handler);

    const Procedure* find(std::string_view path) const;
    std::vector<std::string> paths() const;

private:
    Router& add(std::string path, ProcedureKind kind, Handler handler);

    std::map<std::string, Procedure, std::less<>> procedures_;
};

bool is_valid_procedure_path(std::string_view path);

}  // namespace lumora::rpc
