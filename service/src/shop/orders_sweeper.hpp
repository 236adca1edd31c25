// A background thread that moves due orders on (timeouts, demo settlement,
// processing that has finished), so that stock reserved by a forgotten order
// comes back without anyone opening it; and settles recharges the same way,
// so a paid one is credited even when its page was closed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "shop/orders_runtime.hpp"
#include "store/store.hpp"

namespace lumora::shop {

class OrderSweeper {
public:
    // Starts sweeping at once and then every `period`. The store must
    // outlive the sweeper.
    OrderSweeper(store::Store& store, std::shared_ptr<const OrderRuntime> runtime,
                 std::chrono::milliseconds period);
    ~OrderSweeper();
    OrderSweeper(const OrderSweeper&) = delete;
    OrderSweeper& operator=(const OrderSweeper&) = delete;
    OrderSweeper(OrderSweeper&&) = delete;
    OrderSweeper& operator=(OrderSweeper&&) = delete;

    // Waits for a sweep under way to finish; safe to call twice.
    void stop();

private:
    void run();

    store::Store& store_;
    std::shared_ptr<const OrderRuntime> runtime_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumora::shop
