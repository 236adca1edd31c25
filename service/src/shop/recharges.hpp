// Balance top-ups. A recharge waits for its payment like an order:
//
//   waiting (status 0) ── credited (status 1): the balance grew, once
//                      └─ expired (status 2): the window closed unpaid
//
// The payment provider is outside this machine; its word that a recharge was
// paid is recorded as provider_paid_at (by the demo control, or by a demo
// run's settling delay). Crediting is one step, settle_recharge, used by
// every path that may notice a payment first (the status query, the settle
// request, the demo control, the sweeper): a conditional update, the balance
// and its ledger row in one transaction, so whoever comes second finds
// nothing left to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shop/orders.hpp"
#include "shop/payments.hpp"
#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::string_view kRechargeWechat = "weixin";
inline constexpr std::string_view kRechargeCrypto = "nowpayments";
inline constexpr std::int64_t kMinRechargeCents = 100;        // $1
inline constexpr std::int64_t kMaxRechargeCents = 1'000'000;  // $10,000

enum class AmountProblem { NotANumber, NotPositive, TooSmall, TooLarge, BelowCurrencyMinimum };

struct AmountRefusal {
    AmountProblem problem;
    std::int64_t limit_cents = 0;  // the bound that was crossed
    std::int64_t cents = 0;        // the amount, when it could be rounded
};

// The dollars rounded to whole cents, or why they cannot be recharged; a
// crypto recharge must also reach the currency's minimum.
std::variant<std::int64_t, AmountRefusal> recharge_cents(double amount_usd,
                                                         const CryptoCurrency* currency);

struct NewRecharge {
    std::int64_t customer_id = 0;
    std::int64_t amount_cents = 0;
    std::string_view pay_method;             // kRechargeWechat or kRechargeCrypto
    std::optional<std::int64_t> amount_fen;  // WeChat: what the buyer pays in yuan
    std::optional<std::string> pay_code;     // WeChat: the payment link's code
    std::optional<CryptoPayment> crypto;
    std::int64_t lifetime_ms = 0;
};

struct Recharge {
    std::int64_t row_id = 0;
    std::string order_id;
    std::int64_t customer_id = 0;
    std::int64_t amount_cents = 0;
    std::string pay_method;
    std::optional<std::int64_t> amount_fen;
    std::optional<std::string> pay_code;
    std::optional<CryptoPayment> crypto;
    int status = kWaiting;
    std::optional<std::int64_t> provider_paid_at;
    std::optional<std::int64_t> credited_at;
    std::int64_t created_at = 0;
    std::int64_t expires_at = 0;
};

Recharge create_recharge(store::Database& db, const NewRecharge& recharge, std::int64_t now);

std::optional<Recharge> find_recharge(store::Database& db, std::string_view order_id);

// The newest recharges of the customer with this address, for the demo's
// development paths.
std::vector<Recharge> recharges_for_email(store::Database& db, std::string_view email, int limit);

// Brings the recharge up to date at `now` and answers it: credited when the
// provider has been paid (under a demo policy, also when its delay ran out
// within the window), expired when the window closed unpaid.
std::optional<Recharge> settle_recharge(store::Database& db, std::string_view order_id,
                                        std::int64_t now, const SettlementPolicy& policy);

// The recharge as its owner sees it, settled first; nothing when there is no
// such recharge or it belongs to another customer, so that other people's
// recharges cannot even be told to exist.
std::optional<Recharge> owned_recharge(store::Database& db, std::int64_t customer_id,
                                       std::string_view order_id, std::int64_t now,
                                       const SettlementPolicy& policy);

// Stands in for the provider: records that the recharge was paid now, then
// settles it. A recharge whose window has closed expires instead.
PayOutcome record_recharge_payment(store::Database& db, std::string_view order_id, std::int64_t now,
                                   const SettlementPolicy& policy);

// Settles every recharge that is due at `now` and answers how many changed.
int sweep_recharges(store::Database& db, std::int64_t now, const SettlementPolicy& policy);

}  // namespace lumora::shop
