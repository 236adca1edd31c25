// Orders as a state machine in the store.
//
//   created ── waiting (status 0, stock reserved)
//      ├── paid (status 1) ── instant delivery: credentials attached at once
//      │                   └─ manual delivery: "processing" ── delivered
//      │                                                   └─ "failed" (stock handed back)
//      └── timed out (status 2) once the payment window closes; stock handed back
//
// Every step is one transaction, so an order, its reserved credentials and
// its delivery never disagree, even when the service stops half-way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/stock.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// The payment methods of an order, as the page sends and shows them.
inline constexpr std::string_view kPayWechat = "微信";
inline constexpr std::string_view kPayCrypto = "crypto";
// Paid from the customer's balance at the moment the order is placed.
inline constexpr std::string_view kPayBalance = "balance";

enum OrderStatus : int { kWaiting = 0, kPaid = 1, kTimedOut = 2 };

// The crypto payment an order waits for.
struct CryptoPayment {
    std::string currency;
    std::string network;
    std::string address;
    std::string amount;  // decimal text, exactly as the buyer must send it
    std::optional<std::string> memo;
};

struct NewOrder {
    PoolRef pool;
    std::string subcategory;
    std::int64_t num = 1;
    std::string email;
    std::optional<std::int64_t> customer_id;
    std::int64_t unit_fen = 0;           // unit price in yuan fen
    std::int64_t payment_usd_cents = 0;  // what a dollar payment must bring; 0 for yuan
    std::string payment;
    std::optional<std::string> pay_code;  // the WeChat payment link's code
    std::optional<CryptoPayment> crypto;
    std::string locale = "zh";
    bool manual_delivery = false;
    std::int64_t lifetime_ms = 0;  // how long the order waits for its payment
};

struct Order {
    std::int64_t row_id = 0;
    std::string order_id;
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::string subcategory;
    std::int64_t num = 0;
    std::string email;
    std::optional<std::int64_t> customer_id;
    std::int64_t unit_fen = 0;
    std::int64_t payment_usd_cents = 0;
    std::string payment;
    std::optional<std::string> pay_code;
    std::optional<CryptoPayment> crypto;
    std::string locale;
    bool manual_delivery = false;
    int status = kWaiting;
    // "processing", "delivered", "failed", "refunded"; nothing while unpaid.
    std::optional<std::string> fulfill_status;
    std::string kami;  // delivered credentials, one per line
    std::int64_t created_at = 0;
    std::int64_t expires_at = 0;
    std::optional<std::int64_t> paid_at;
    std::optional<std::int64_t> fulfil_after;
    std::optional<std::int64_t> delivered_at;
};

// How waiting and processing orders move on by themselves. Payment providers
// are outside this machine, so in a demo run waiting orders count as paid
// after a short delay, and manually delivered products arrive a little after
// payment; otherwise both wait for a person.
struct SettlementPolicy {
    std::optional<std::int64_t> auto_settle_after_ms;
    std::optional<std::int64_t> fulfil_after_ms;
};

// When a demo payment made at `created_at` counts as paid by `now`: the
// policy's delay has run out, before the payment window closed. Nothing
// otherwise (and always nothing outside a demo run).
std::optional<std::int64_t> demo_payment_time(std::int64_t created_at, std::int64_t expires_at,
                                              std::int64_t now, const SettlementPolicy& policy);

// Writes the order with a fresh order number and reserves its stock, in one
// transaction. Nothing is written when the pool holds fewer than `num` lines.
std::optional<Order> create_order(store::Database& db, const NewOrder& order, std::int64_t now);

// create_order inside the caller's transaction, for steps that must commit
// together with other changes (a balance purchase debits in the same one).
// On nothing the caller must roll back: the order row may have been written.
std::optional<Order> insert_order(store::Database& db, const NewOrder& order, std::int64_t now);

// Marks a waiting order, read in the caller's transaction, paid at `now` and
// delivers it, or starts processing for manual delivery.
void record_payment(store::Database& db, const Order& order, std::int64_t now,
                    const SettlementPolicy& policy);

std::optional<Order> find_order(store::Database& db, std::string_view order_id);

// The newest orders placed with an address, newest first (development listing only).
std::vector<Order> orders_for_email(store::Database& db, std::string_view email, int limit);

// Whether some order's or recharge's WeChat payment carries this code.
bool is_known_pay_code(store::Database& db, std::string_view code);

// The order as it stands at `now`: a waiting order past its window times out
// (or, under a demo policy, settles first if its delay ran out before the
// window closed); a processing order whose time has come is delivered.
std::optional<Order> refresh_order(store::Database& db, std::string_view order_id, std::int64_t now,
                                   const SettlementPolicy& policy);

enum class PayOutcome { Paid, AlreadyPaid, TimedOut, NotFound };

// Records the payment of a waiting order and delivers it (or starts
// processing, for manual delivery). An order whose window has closed times
// out instead.
PayOutcome pay_order(store::Database& db, std::string_view order_id, std::int64_t now,
                     const SettlementPolicy& policy);

// Ends the processing of a paid order: delivered when its reserved
// credentials are all still there, failed (and the rest handed back) when
// some went missing. False when the order is not processing.
bool complete_processing(store::Database& db, std::string_view order_id, std::int64_t now);

// Gives up on a processing order: "failed", credentials handed back (and a
// balance payment refunded, see fail_delivery).
bool fail_processing(store::Database& db, std::string_view order_id, std::int64_t now);

// Moves every order that is due at `now` (see refresh_order) and answers
// how many changed. Runs on a timer so that stock comes back even when
// nobody looks at a forgotten order.
int sweep_orders(store::Database& db, std::int64_t now, const SettlementPolicy& policy);

}  // namespace lumora::shop
