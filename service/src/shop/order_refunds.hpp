// What happens to an order whose delivery cannot be made.
#pragma once

#include <cstdint>

#include "shop/orders.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// Inside the caller's transaction, on an order read in it: hands its
// reserved credentials back and marks it "failed". An order paid from the
// balance gets its money back at once instead and is marked "refunded", with
// one "refund" ledger row; the store refuses a second refund row for an
// order, so a refund can never be paid twice.
void fail_delivery(store::Database& db, const Order& order, std::int64_t now);

}  // namespace lumora::shop
