/*
 * Sweeps the store on a timer: each sweep moves due orders and settles due recharges at one clock
 * reading, then logs how many of each moved. The constructor hands sweep to a PeriodicTask, which
 * runs it on its own thread.
 */
#include "shop/orders_sweeper.hpp"

#include <string>
#include <utility>

#include "shop/recharges.hpp"
#include "util/log.hpp"

namespace lumora::shop {

OrderSweeper::OrderSweeper(store::Store& store, std::shared_ptr<const OrderRuntime> runtime,
                           std::chrono::milliseconds period)
    : store_(store),
      runtime_(std::move(runtime)),
      task_("order sweep", period, [this] { sweep(); }) {}

void OrderSweeper::sweep() {
    // Both sweeps share one store access and one reading of now; logging waits until the store is
    // released.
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
}

}  // namespace lumora::shop
