// The console's AI procedures, all staff-only: providers and model
// assignment (shop/ai_providers.hpp), usage (shop/ai_usage.hpp) and prompts
// (shop/ai_prompts.hpp).
#pragma once

#include <memory>

#include "rpc/router.hpp"

namespace lumora::shop {

struct OrderRuntime;

// Throws std::invalid_argument without a runtime.
void register_ai_procedures(rpc::Router& router,
                            const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
