// A background thread that moves due orders on (timeouts, demo settlement,
// processing that has finished), so that stock reserved by a forgotten order
// comes back without anyone opening it; and settles recharges the same way,
// so a paid one is credited even when its page was closed.
#pragma once

#include <chrono>
#include <memory>

#include "shop/orders_runtime.hpp"
#include "store/store.hpp"
#include "util/periodic_task.hpp"

namespace lumora::shop {

class OrderSweeper {
public:
    // Starts sweeping at once and then every `period`. The store must
    // outlive the sweeper.
    OrderSweeper(store::Store& store, std::shared_ptr<const OrderRuntime> runtime,
                 std::chrono::milliseconds period);

    // Waits for a sweep under way to finish; safe to call twice.
    void stop() { task_.stop(); }

private:
    void sweep();

    store::Store& store_;
    std::shared_ptr<const OrderRuntime> runtime_;
    util::PeriodicTask task_;  // last: its thread uses the members above
};

}  // namespace lumora::shop
