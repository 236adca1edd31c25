#include "shop/orders_sweeper.hpp"

#include <exception>
#include <string>
#include <utility>

#include "shop/recharges.hpp"
#include "util/log.hpp"

namespace lumora::shop {

OrderSweeper::OrderSweeper(store::Store& store, std::shared_ptr<const OrderRuntime> runtime,
                           std::chrono::milliseconds period)
    : store_(store), runtime_(std::move(runtime)), period_(period) {
    thread_ = std::thread([this] { run(); });
}

OrderSweeper::~OrderSweeper() { stop(); }

void OrderSweeper::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void OrderSweeper::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        try {
            const auto [orders, recharges] = store_.with([this](store::Database& db) {
                const std::int64_t now = runtime_->clock();
                return std::pair{sweep_orders(db, now, runtime_->policy),
                                 sweep_recharges(db, now, runtime_->policy)};
            });
            if (orders > 0) {
                util::log_info("orders moved on: " + std::to_string(orders));
            }
            if (recharges > 0) {
                util::log_info("recharges settled: " + std::to_string(recharges));
            }
        } catch (const std::exception& e) {
            // The next round tries again; a busy or broken store must not end
            // the thread.
            util::log_error(std::string("order sweep failed: ") + e.what());
        }
        lock.lock();
        wake_.wait_for(lock, period_, [this] { return stopping_; });
    }
}

}  // namespace lumora::shop
