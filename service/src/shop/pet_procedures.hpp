// The console's desk-pet procedures, all staff-only (shop/pet_settings.hpp
// lists their shapes).
#pragma once

#include <memory>

#include "rpc/router.hpp"

namespace lumora::shop {

struct OrderRuntime;

// Throws std::invalid_argument without a runtime.
void register_pet_procedures(rpc::Router& router,
                             const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
