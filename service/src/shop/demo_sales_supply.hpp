// What the demo history adds around its orders: the supplier purchases and
// cost snapshots of the direct ones, and a few staff reissues.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

enum class DemoKind { Kami, Stock, Direct };

// One order the demo history wrote.
struct DemoSale {
    std::int64_t row_id = 0;
    DemoKind kind = DemoKind::Kami;
    std::string fulfil;  // the order's fulfill_status
    std::int64_t num = 0;
    std::int64_t sell_usd_cents = 0;
    std::int64_t created_at = 0;
};

// Inside the caller's transaction.
void write_demo_supply(store::Database& db, const std::vector<DemoSale>& sales,
                       std::mt19937& random, std::int64_t now);

}  // namespace lumora::shop
