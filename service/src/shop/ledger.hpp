// The movements of a customer's balance. The balance itself lives on the
// customer row; every change to it writes one ledger row in the same
// transaction, so the rows always add up to the balance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/paging.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// "recharge", "purchase", "refund", "adjust".
struct LedgerEntry {
    std::int64_t id = 0;
    std::string type;
    std::int64_t delta_cents = 0;
    std::int64_t balance_after_cents = 0;
    std::optional<std::string> memo;
    std::int64_t created_at = 0;
};

struct LedgerMove {
    std::int64_t customer_id = 0;
    std::string_view type;
    std::int64_t delta_cents = 0;
    std::optional<std::string> memo;
    std::optional<std::int64_t> recharge_id;  // the recharge this credits, at most once
    std::optional<std::int64_t> order_ref =
        std::nullopt;  // the order paid or refunded, once per type
};

// Moves the balance and writes the row, inside the caller's transaction, and
// answers the balance after it. Throws store::StoreError when the balance
// would drop below zero, or when the recharge already has its row.
std::int64_t move_balance(store::Database& db, const LedgerMove& move, std::int64_t now);

// Takes cents (> 0) from the balance only when it covers them, with the
// one guarded update that also keeps two racing purchases from both passing
// a balance check made earlier, and writes the row (type and memo from the
// move; its delta is ignored). Answers the balance after it, or nothing when
// the balance is short (and then nothing was written). Throws
// store::StoreError when the order already has a row of this type.
std::optional<std::int64_t> debit_if_covered(store::Database& db, const LedgerMove& move,
                                             std::int64_t cents, std::int64_t now);

// Up to `limit` rows of the customer, newest first, after the cursor.
std::vector<LedgerEntry> ledger_page(store::Database& db, std::int64_t customer_id,
                                     const std::optional<PageCursor>& after, std::int64_t limit);

}  // namespace lumora::shop
