// The credential pools: one line of text per account, kept until an order
// reserves it and handed over when that order is paid.
//
// None of these functions opens a transaction. Callers run them inside the
// transaction that also changes the order, so a reservation and the order
// that holds it are written (or rolled back) together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

// What a pool belongs to: a standard product, or one variant of a social
// product.
struct PoolRef {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
};

// Appends lines to the pool and returns how many were added. Blank lines are
// skipped.
int add_stock(store::Database& db, const PoolRef& pool, const std::vector<std::string>& lines,
              std::int64_t now);

// Lines that no order holds.
std::int64_t available_stock(store::Database& db, const PoolRef& pool);

// Reserves `count` available lines, oldest first, for the order row
// `order_ref`. When fewer are available nothing is reserved and the answer is
// false.
bool reserve_stock(store::Database& db, const PoolRef& pool, std::int64_t count,
                   std::int64_t order_ref);

// Lines the order holds but has not received yet.
std::int64_t reserved_stock(store::Database& db, std::int64_t order_ref);

// Returns the order's reserved lines to the pool and answers how many.
int release_stock(store::Database& db, std::int64_t order_ref);

// Hands `count` available lines, oldest first, straight to the order row
// `order_ref` as delivered and answers their text: a delivery outside the
// order's own reservation (a staff reissue). Nothing is taken, and nothing
// answered, when fewer are available.
std::optional<std::vector<std::string>> take_stock(store::Database& db, const PoolRef& pool,
                                                   std::int64_t count, std::int64_t order_ref);

// Marks the order's reserved lines delivered and answers their text, oldest
// first.
std::vector<std::string> deliver_reserved(store::Database& db, std::int64_t order_ref);

}  // namespace lumora::shop
