// What the order procedures and paths share at run time besides the store:
// the clock, how orders move on by themselves, and where the service is
// reached from outside.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shop/orders.hpp"
#include "store/database.hpp"

namespace lumora::shop {

inline std::int64_t system_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct OrderRuntime {
    // Milliseconds since the epoch; tests move it by hand.
    std::function<std::int64_t()> clock = system_now_ms;
    SettlementPolicy policy;
    // The origin the service answers on ("http://127.0.0.1:8787"): payment
    // images are addresses on it, because the page runs on another origin.
    std::string service_origin = "http://127.0.0.1";
    // The customer a session token belongs to, when customer accounts are
    // kept; an order placed with a valid token joins that customer's history.
    std::function<std::optional<std::int64_t>(store::Database&, std::string_view token,
                                              std::int64_t now)>
        customer_for_token;
};

}  // namespace lumora::shop
