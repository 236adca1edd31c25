// What the catalogue console's procedures share: the staff guard, reading
// ids and lists of ids, and turning a refused change into the caller's
// error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/input_reader.hpp"
#include "rpc/router.hpp"
#include "shop/orders_runtime.hpp"
#include "store/database.hpp"

namespace lumora::shop::catalogue_input {

inline constexpr std::int64_t kMaxId = std::int64_t{1} << 53;
inline constexpr std::size_t kMaxIds = 2000;

// An id sent bare (the procedure's whole input is the number).
std::int64_t bare_id(const wire::Value& input);
// An id sent as a number or as its decimal text (external ids travel as
// either).
std::int64_t flexible_id(const rpc::InputReader& in, std::string_view field);
std::vector<std::int64_t> id_list(const wire::Value* value, std::string_view field);

using Work = wire::Value (*)(store::Database&, const wire::Value&, std::int64_t);

// Checks the staff session before the input is looked at, then runs the
// work with the store; a CatalogueRefused becomes BAD_REQUEST, NOT_FOUND or
// CONFLICT with its message.
rpc::Handler staff_only(const std::shared_ptr<const OrderRuntime>& runtime, Work work);

wire::Value done();

}  // namespace lumora::shop::catalogue_input
