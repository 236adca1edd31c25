// Buying from the balance: the money leaves the balance, the stock is
// reserved, the order is written paid and its ledger row is added, all in one
// transaction; then the order is delivered at once or starts processing.
// The balance is debited by one guarded update (only when it covers the
// total), so two purchases racing for the last funds cannot both pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shop/idempotency.hpp"
#include "shop/orders.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::string_view kCodeUnauthorized = "unauthorized";
inline constexpr std::string_view kCodeInsufficientBalance = "insufficient_balance";

struct BalancePurchase {
    std::string session_token;
    // What is bought, in orders.create's names (see read_order_choice); read
    // only once the session is known good, so a stranger learns nothing.
    wire::Value choice;
    std::optional<std::string> idempotency_key;
    // The request as it stands, without its secrets: a key reused for a
    // different purchase is refused rather than answered with another's.
    std::string fingerprint;
};

// 200 {"order_id", "processing"}; 401 {"code": "unauthorized", "error"} for
// a missing or expired session; 402 {"code": "insufficient_balance",
// "error"}; 422 {"error"} for a key reused with another purchase. A request
// repeating a kept key gets the kept answer and changes nothing. The price is
// the catalogue's, in dollar cents. Throws rpc::Error BAD_REQUEST for an
// unreadable choice, an unknown product or variant, or a quantity the offer
// does not allow.
PlainAnswer buy_with_balance(store::Database& db, const BalancePurchase& purchase, std::int64_t now,
                             const SettlementPolicy& policy);

}  // namespace lumora::shop
