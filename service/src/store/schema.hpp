// The service's own schema, as the ordered list of its migrations.
#pragma once

#include <span>

#include "store/migrations.hpp"

namespace lumora::store {

std::span<const Migration> service_migrations();

}  // namespace lumora::store
