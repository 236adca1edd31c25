/*
 * Creates a demo customer with a verified email and a generated password. It also gives that
 * customer a backdated ledger history and thirteen orders that end in different states.
 * seed_demo_customer first records the last mail id, then writes the customer and its ledger moves
 * in one transaction. It then runs place for each order, which creates the order and, depending on
 * its Fate, lets it time out, pays it, or pays and fails it. Mail queued after the recorded id is
 * discarded at the end. The whole seed happens only when no customer with the demo email exists.
 */
#include "shop/demo_customer.hpp"

#include <array>

#include "shop/catalogue.hpp"
#include "shop/customers.hpp"
#include "shop/ledger.hpp"
#include "shop/mail.hpp"
#include "shop/orders.hpp"
#include "shop/passwords.hpp"
#include "shop/payments.hpp"

namespace lumora::shop {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::int64_t kWindowMs = 15 * kMinuteMs;
constexpr std::size_t kPasswordLength = 14;

// The end state that place drives an order to. Waiting is left unpaid, Processing and Delivered
// share the same payment path, and Refunded is a Failed order that is then relabelled.
enum class Fate { Waiting, Delivered, Processing, TimedOut, Failed, Refunded };

struct DemoOrder {
    std::int64_t product_id;
    std::int64_t num;
    std::int64_t age_ms;
    Fate fate;
    bool crypto = false;
};

// Newest first; more than one page of the order history (8 a page).
constexpr std::array kOrders{
    DemoOrder{24, 3, 0, Fate::Waiting},
    DemoOrder{3, 1, 30 * kMinuteMs, Fate::Processing},
    DemoOrder{20, 2, 2 * kHourMs, Fate::Delivered},
    DemoOrder{6, 1, 5 * kHourMs, Fate::TimedOut},
    DemoOrder{33, 1, 1 * kDayMs, Fate::Delivered, true},
    DemoOrder{10, 5, 2 * kDayMs, Fate::Delivered},
    DemoOrder{12, 1, 3 * kDayMs, Fate::Failed},
    DemoOrder{30, 1, 4 * kDayMs, Fate::Refunded},
    DemoOrder{28, 2, 6 * kDayMs, Fate::Delivered, true},
    DemoOrder{1, 1, 8 * kDayMs, Fate::TimedOut},
    DemoOrder{39, 1, 12 * kDayMs, Fate::Delivered},
    DemoOrder{31, 1, 20 * kDayMs, Fate::Delivered},
    DemoOrder{40, 1, 25 * kDayMs, Fate::Delivered},
};

// days_ago is counted back from `now` in whole days. All 25 deltas in kMoves add up to 10020
// cents.
struct DemoMove {
    std::int64_t days_ago;
    std::string_view type;
    std::int64_t delta_cents;
    std::string_view memo;
};

// Oldest first; more than one page of the ledger (20 a page). The balance
// never drops below zero on the way.
constexpr std::array kMoves{
    DemoMove{40, "recharge", 10000, "微信支付充值"},
    DemoMove{38, "purchase", -1280, "购买 Telegram 美国 +1 新号"},
    DemoMove{36, "purchase", -650, "购买 X（推特）新号"},
    DemoMove{35, "adjust", 500, "新用户礼金"},
    DemoMove{33, "recharge", 5000, "USDT (TRC20) 充值"},
    DemoMove{31, "purchase", -3300, "购买 ChatGPT Plus 共享账号"},
    DemoMove{30, "purchase", -1800, "购买 Gmail 老号"},
    DemoMove{29, "refund", 1800, "订单退款：库存不足"},
    DemoMove{27, "purchase", -900, "购买 Discord 新号 ×3"},
    DemoMove{25, "recharge", 2000, "微信支付充值"},
    DemoMove{24, "purchase", -4500, "购买 Facebook 老号"},
    DemoMove{22, "purchase", -580, "购买 Instagram 新号"},
    DemoMove{21, "adjust", -200, "人工调整：重复到账冲正"},
    DemoMove{20, "purchase", -1500, "购买 Spotify Premium"},
    DemoMove{18, "recharge", 10000, "USDT (TRC20) 充值"},
    DemoMove{16, "purchase", -5900, "购买 ChatGPT Plus 共享账号"},
    DemoMove{15, "refund", 5900, "订单退款：交付失败"},
    DemoMove{13, "purchase", -2500, "购买 Netflix 高级会员"},
    DemoMove{11, "purchase", -350, "购买 Hotmail 老号"},
    DemoMove{9, "recharge", 3000, "微信支付充值"},
    DemoMove{7, "purchase", -1200, "购买 Apple ID 美区"},
    DemoMove{5, "purchase", -4200, "购买 OpenAI API 账号"},
    DemoMove{4, "refund", 670, "订单退款：Discord Nitro 1 个月"},
    DemoMove{2, "purchase", -990, "购买 Telegram 印尼 +62 协议号"},
    DemoMove{1, "adjust", 1000, "客服补偿"},
};

// Uses the product's current price_fen and its manual-delivery flag. A crypto order converts the
// full total, unit_fen × num, to US cents and then quotes it in usdttrc20. Every other order gets
// a pay code.
void place(store::Database& db, const DemoOrder& demo, std::int64_t now) {
    store::Statement product =
        db.prepare("SELECT price_fen, delivery = 'manual' FROM products WHERE id = ?1");
    product.bind_int(1, demo.product_id);
    if (!product.step()) {
        return;  // a catalogue without this product simply has one order less
    }
    NewOrder order;
    order.pool = PoolRef{demo.product_id, std::nullopt};
    order.num = demo.num;
    order.email = std::string(kDemoCustomerEmail);
    order.unit_fen = product.column_int(0);
    order.manual_delivery = product.column_int(1) != 0;
    order.payment = std::string(demo.crypto ? kPayCrypto : kPayWechat);
    if (demo.crypto) {
        order.payment_usd_cents = fen_to_usd_cents(order.unit_fen * order.num, exchange_rate(db));
        order.crypto = quote_crypto(*find_currency("usdttrc20"), order.payment_usd_cents);
    } else {
        order.pay_code = new_pay_code();
    }
    order.lifetime_ms = kWindowMs;
    // Backdating by age_ms places the order in the past. For example, the 5-hour TimedOut order is
    // created 5 hours before `now` with a 15-minute window.
    const std::int64_t placed_at = now - demo.age_ms;
    const std::optional<Customer> customer = find_customer_by_email(db, kDemoCustomerEmail);
    order.customer_id = customer ? std::optional(customer->id) : std::nullopt;
    const std::optional<Order> created = create_order(db, order, placed_at);
    if (!created) {
        return;  // the pool ran dry
    }
    // Payment lands 2 minutes after placement, well inside the 15-minute window. Failed and
    // Refunded orders then fail one hour after payment.
    const std::int64_t paid_at = placed_at + 2 * kMinuteMs;
    switch (demo.fate) {
        case Fate::Waiting:
            return;
        case Fate::TimedOut:
            // Refreshing at exactly placed_at + kWindowMs is the moment the order's window runs
            // out.
            refresh_order(db, created->order_id, placed_at + kWindowMs, SettlementPolicy{});
            return;
        case Fate::Delivered:
        case Fate::Processing:
            // Without a delivery delay a manual order stays "processing"
            // until someone delivers it (the development path does).
            pay_order(db, created->order_id, paid_at, SettlementPolicy{});
            return;
        case Fate::Failed:
        case Fate::Refunded:
            pay_order(db, created->order_id, paid_at, SettlementPolicy{});
            fail_processing(db, created->order_id, paid_at + kHourMs);
            break;
    }
    if (demo.fate == Fate::Refunded) {
        // Refunds are staff work; the demo shows one that already happened
        // (its money is the ledger's refund row of that day).
        db.prepare("UPDATE orders SET fulfill_status = 'refunded' WHERE order_id = ?1")
            .bind_text(1, created->order_id)
            .run();
    }
}

}  // namespace

std::optional<DemoCredentials> seed_demo_customer(store::Store& store, std::int64_t now) {
    return store.with([&](store::Database& db) -> std::optional<DemoCredentials> {
        // An existing demo customer means the seed already ran, so the function returns nullopt
        // without writing anything.
        if (find_customer_by_email(db, kDemoCustomerEmail)) {
            return std::nullopt;
        }
        DemoCredentials credentials{std::string(kDemoCustomerEmail),
                                    generate_password(kPasswordLength)};
        // Recorded before anything is written, so every mail queued by this seed, including the
        // order mails, has a later id.
        const std::int64_t mail_before = last_mail_id(db);
        {
            store::Transaction tx(db);
            // Created 41 days back, one day before the oldest ledger move at 40 days.
            const Customer customer = ensure_customer(db, kDemoCustomerEmail, now - 41 * kDayMs);
            store_password(db, customer.id, hash_password(credentials.password));
            mark_email_verified(db, customer.id);
            for (const DemoMove& move : kMoves) {
                move_balance(db,
                             LedgerMove{customer.id, move.type, move.delta_cents,
                                        std::string(move.memo), std::nullopt},
                             now - move.days_ago * kDayMs);
            }
            tx.commit();
        }
        // Runs after the transaction commits, so find_customer_by_email inside place finds the new
        // customer and links each order to it.
        for (const DemoOrder& order : kOrders) {
            place(db, order, now);
        }
        // The made-up deliveries must not reach a real mail server.
        discard_mail_after(db, mail_before);
        return credentials;
    });
}

}  // namespace lumora::shop
