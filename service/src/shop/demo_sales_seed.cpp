/*
 * Builds the console's demo history over whatever catalogue is already stored, all in one
 * transaction. read_offers splits the catalogue into three pools. write_history then walks 90 shop
 * days, oldest first, drawing each day's order count, times, offer, payment and quantity from one
 * generator seeded with a constant, and writes each order through write_order. The DemoSale
 * records it collects, in creation order, go with the same generator to write_demo_supply.
 * seed_demo_sales runs this only when no supplier purchase exists yet and products do, then
 * refreshes the demo visitors before committing.
 */
#include "shop/demo_sales_seed.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "shop/catalogue.hpp"
#include "shop/demo_sales_supply.hpp"
#include "shop/orders_random.hpp"
#include "shop/shop_days.hpp"

namespace lumora::shop {
namespace {

// Fixed rather than taken from a clock or device entropy, so the draws depend only on the
// catalogue and on where `now` falls.
constexpr std::mt19937::result_type kSalesSeed = 20261216;
constexpr int kDays = 90;
constexpr std::int64_t kMinuteMs = 60'000;

constexpr std::array<std::string_view, 9> kBuyers{
    "li.wei@example.com",    "zhang.min@example.com", "wang.fang@example.net",
    "chen.jie@example.org",  "liu.yang@example.com",  "huang.lei@example.net",
    "zhao.qing@example.com", "sun.hao@example.org",   "wu.xia@example.com"};

// The storefront's methods, WeChat the most common, plus one an older page
// used, which the console counts under "unknown".
constexpr std::array<std::string_view, 10> kPayments{
    "微信", "微信", "微信", "微信", "crypto", "crypto", "onchain", "balance", "balance", "alipay"};

// One thing that can be sold: a standard product, with no variant and a price only in fen, or an
// enabled variant, whose exact USD sell price is kept beside its fen conversion.
struct Offer {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::string subcategory;
    std::int64_t unit_fen = 0;
    std::optional<std::int64_t> unit_usd_cents;
};

// The pools pick_offer chooses between: kami holds standard products, direct holds variants whose
// sourcing_mode is "direct", and stock holds every other enabled variant.
struct Offers {
    std::vector<Offer> kami;
    std::vector<Offer> stock;
    std::vector<Offer> direct;
};

// Both queries order by id, so the pools, and which offer a given draw picks, are the same on
// every run over the same catalogue. Products with a price of zero or less are left out.
Offers read_offers(store::Database& db, double rate) {
    Offers offers;
    store::Statement products = db.prepare(
        "SELECT id, price_fen, COALESCE(subcategory, '') FROM products"
        " WHERE kind = 'standard' AND enabled AND price_fen > 0 ORDER BY id");
    while (products.step()) {
        offers.kami.push_back({products.column_int(0), std::nullopt, products.column_text(2),
                               products.column_int(1), std::nullopt});
    }
    store::Statement variants = db.prepare(
        "SELECT v.id, t.product_id, t.subcategory, v.sell_cents, v.sourcing_mode"
        " FROM product_variants v JOIN product_types t ON t.id = v.type_id"
        " WHERE v.enabled ORDER BY v.id");
    while (variants.step()) {
        const std::int64_t usd = variants.column_int(3);
        // The fen price is derived from the USD sell price at the store's rate, while
        // unit_usd_cents keeps the exact value for dollar payments.
        Offer offer{variants.column_int(1), variants.column_int(0), variants.column_text(2),
                    usd_cents_to_fen(usd, rate), usd};
        (variants.column_text(4) == "direct" ? offers.direct : offers.stock).push_back(offer);
    }
    return offers;
}

// Each character is an independent draw from the shared generator, reduced modulo the alphabet
// size.
std::string order_number(std::mt19937& random) {
    std::string number;
    for (std::size_t i = 0; i < kOrderNumberLength; ++i) {
        number += kOrderNumberAlphabet[random() % kOrderNumberAlphabet.size()];
    }
    return number;
}

std::string made_up_lines(std::mt19937& random, std::int64_t num, bool accounts) {
    std::string text;
    for (std::int64_t i = 0; i < num; ++i) {
        if (!text.empty()) {
            text += '\n';
        }
        const std::string tag = std::to_string(100000 + random() % 900000);
        text += accounts ? "user" + tag + "@mail.example----pw" + std::to_string(random() % 10000)
                         : "KM-" + tag + "-" + std::to_string(1000 + random() % 9000);
    }
    return text;
}

// How many orders a day had: none on some days, more at weekends.
int orders_on(std::int64_t day_start, std::mt19937& random) {
    // On average one day in six is empty, and such a day uses one draw instead of two.
    if (random() % 6 == 0) {
        return 0;
    }
    // Epoch day 0 was a Thursday, so adding 4 maps it to 4 when Sunday is 0. The offset makes this
    // the shop's local weekday.
    const std::int64_t weekday = ((day_start + kShopUtcOffsetMs) / kDayMs + 4) % 7;  // 0 Sunday
    const int base = 1 + static_cast<int>(random() % 5);
    // Weekdays get 1 to 5 orders; Saturday and Sunday get 4 to 8.
    return weekday == 0 || weekday == 6 ? base + 3 : base;
}

const Offer* pick_offer(const Offers& offers, std::mt19937& random, DemoSale& sale) {
    // A roll of 8–9 picks direct, 6–7 stock and 0–5 kami. If the direct pool is empty, a high roll
    // falls through to stock, and if stock is empty it falls to kami. The result is nullptr only
    // when the pool finally chosen is empty, and sale.kind is already set by then.
    const unsigned roll = random() % 10;
    const std::vector<Offer>* pool = &offers.kami;
    sale.kind = DemoKind::Kami;
    if (roll >= 8 && !offers.direct.empty()) {
        pool = &offers.direct;
        sale.kind = DemoKind::Direct;
    } else if (roll >= 6 && !offers.stock.empty()) {
        pool = &offers.stock;
        sale.kind = DemoKind::Stock;
    }
    if (pool->empty()) {
        return nullptr;
    }
    // The index draw is made only when the pool has members.
    return &(*pool)[random() % pool->size()];
}

DemoSale write_order(store::Database& db, const Offer& offer, DemoSale sale, std::int64_t created,
                     std::mt19937& random, double rate) {
    const std::string payment(kPayments[random() % kPayments.size()]);
    const bool accounts = sale.kind != DemoKind::Kami;
    // Stock and direct orders have 1 to 5 accounts; kami orders have 1 to 3.
    const std::int64_t num = 1 + static_cast<std::int64_t>(random() % (accounts ? 5 : 3));
    // Only the WeChat and alipay entries leave payment_usd_cents at 0. For example, a variant at
    // 250 cents with num 3 gives 750, while a kami product goes through fen_to_usd_cents on its
    // fen total.
    const bool dollars = payment != "微信" && payment != "alipay";
    const std::int64_t usd_cents =
        !dollars ? 0
                 : (offer.unit_usd_cents ? *offer.unit_usd_cents * num
                                         : fen_to_usd_cents(offer.unit_fen * num, rate));
    // The order is paid a minute after creation, expires 15 minutes after creation and is
    // delivered a minute after payment, so its timestamps stay in order.
    const std::int64_t paid = created + kMinuteMs;
    const bool delivered = sale.fulfil == "delivered";
    store::Statement insert = db.prepare(
        "INSERT INTO orders (order_id, product_id, variant_id, subcategory, num, email,"
        " price_fen, payment_usd_cents, payment, locale, delivery, status, fulfill_status, kami,"
        " created_at, expires_at, paid_at, delivered_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'zh', ?10, 1, ?11, ?12, ?13, ?14, ?15, ?16)");
    insert.bind_text(1, order_number(random)).bind_int(2, offer.product_id);
    offer.variant_id ? insert.bind_int(3, *offer.variant_id) : insert.bind_null(3);
    // price_fen holds the unit price while num holds the count. The kami column carries made-up
    // lines only for delivered orders.
    insert.bind_text(4, offer.subcategory)
        .bind_int(5, num)
        .bind_text(6, kBuyers[random() % kBuyers.size()])
        .bind_int(7, offer.unit_fen)
        .bind_int(8, usd_cents)
        .bind_text(9, payment)
        .bind_text(10, sale.kind == DemoKind::Direct ? "manual" : "instant")
        .bind_text(11, sale.fulfil)
        .bind_text(12, delivered ? made_up_lines(random, num, accounts) : "")
        .bind_int(13, created)
        .bind_int(14, created + 15 * kMinuteMs)
        .bind_int(15, paid);
    // Processing, failed and refunded direct orders get no delivery time.
    delivered ? insert.bind_int(16, paid + kMinuteMs) : insert.bind_null(16);
    insert.run();
    sale.row_id = db.last_insert_rowid();
    sale.num = num;
    // Always in USD, converted from fen when the buyer paid in yuan, because supply_direct prices
    // supplier purchases from this value.
    sale.sell_usd_cents = dollars ? usd_cents : fen_to_usd_cents(offer.unit_fen * num, rate);
    sale.created_at = created;
    return sale;
}

// A direct order from the last day is still being sourced; a few older ones
// failed or were refunded.
std::string direct_state(int day, std::mt19937& random) {
    if (day == 0) {
        return "processing";
    }
    // Older direct orders fail 1 time in 12, are refunded 1 time in 12 and are delivered
    // otherwise.
    const unsigned roll = random() % 12;
    return roll == 0 ? "failed" : (roll == 1 ? "refunded" : "delivered");
}

int write_history(store::Database& db, std::int64_t now) {
    const double rate = exchange_rate(db);
    const Offers offers = read_offers(db, rate);
    std::mt19937 random(kSalesSeed);
    std::vector<DemoSale> sales;
    const std::int64_t today = shop_day_start(now);
    // Counting down writes the oldest day first, so `sales` ends up in creation order.
    // reissue_some relies on this to find the newest orders, and supply_direct to find the oldest.
    for (int day = kDays - 1; day >= 0; --day) {
        const std::int64_t start = today - day * kDayMs;
        std::vector<std::int64_t> times(static_cast<std::size_t>(orders_on(start, random)));
        // The time is 0 to 959 minutes after 08:00, so the latest possible order is at 23:59.
        for (std::int64_t& t : times) {
            // Shop hours: from 08:00 to midnight.
            t = start + 8 * 60 * kMinuteMs +
                static_cast<std::int64_t>(random() % (16 * 60)) * kMinuteMs;
        }
        // Sorting means orders within a day are written, and get their row ids, in time order.
        std::sort(times.begin(), times.end());
        for (const std::int64_t created : times) {
            DemoSale sale;
            const Offer* offer = pick_offer(offers, random, sale);
            // pick_offer has already drawn before this check. Times later than one minute before
            // now, which can only fall later today, are not written.
            if (offer == nullptr || created > now - kMinuteMs) {
                continue;
            }
            // Only direct orders can end in a state other than delivered.
            sale.fulfil = sale.kind == DemoKind::Direct ? direct_state(day, random) : "delivered";
            sales.push_back(write_order(db, *offer, sale, created, random, rate));
        }
    }
    // The supply step continues the same generator sequence after the last order.
    write_demo_supply(db, sales, random, now);
    return static_cast<int>(sales.size());
}

struct DemoVisitor {
    std::string_view id;
    std::string_view email;
    std::string_view country;
    std::string_view place;
    std::string_view ip;  // documentation ranges only
};

// Two visitors share an address and place, several have no email, and the last has every field
// empty.
constexpr std::array<DemoVisitor, 8> kVisitors{{
    {"demo-visitor-1", "li.wei@example.com", "CN", "上海市 浦东新区", "203.0.113.10"},
    {"demo-visitor-2", "", "CN", "上海市 浦东新区", "203.0.113.10"},
    {"demo-visitor-3", "", "CN", "广东省 深圳市", "203.0.113.24"},
    {"demo-visitor-4", "wang.fang@example.net", "US", "California, San Jose", "198.51.100.7"},
    {"demo-visitor-5", "", "JP", "東京都", "198.51.100.42"},
    {"demo-visitor-6", "chen.jie@example.org", "SG", "Singapore", "192.0.2.15"},
    {"demo-visitor-7", "", "DE", "", "192.0.2.77"},
    {"demo-visitor-8", "", "", "", ""},
}};

}  // namespace

void keep_demo_visitors_live(store::Database& db, std::int64_t now) {
    store::Statement upsert = db.prepare(
        "INSERT INTO presence (visitor_id, email, path, geo_country, place, user_agent, ip,"
        " first_seen, last_seen) VALUES (?1, ?2, '/', ?3, ?4, 'demo', ?5, ?6, ?6)"
        " ON CONFLICT(visitor_id) DO UPDATE SET last_seen = excluded.last_seen");
    for (const DemoVisitor& v : kVisitors) {
        // The statement is reused: each run rebinds all six parameters, and reset lets it execute
        // again. On a conflict only last_seen changes, so an existing visitor keeps its first_seen
        // and its other columns.
        upsert.bind_text(1, v.id)
            .bind_text(2, v.email)
            .bind_text(3, v.country)
            .bind_text(4, v.place)
            .bind_text(5, v.ip)
            .bind_int(6, now)
            .run();
        upsert.reset();
    }
}

int seed_demo_sales(store::Store& store, std::int64_t now) {
    return store.with([now](store::Database& db) {
        store::Transaction tx(db);
        // An EXISTS query always returns exactly one row, so the single step always has values to
        // read.
        store::Statement seeded = db.prepare(
            "SELECT EXISTS (SELECT 1 FROM supplier_orders), EXISTS (SELECT 1 FROM products)");
        seeded.step();
        // Existing supplier purchases mean the history was written before, and no products means
        // there is nothing to sell. In either case the function returns before committing.
        if (seeded.column_int(0) != 0 || seeded.column_int(1) == 0) {
            return 0;
        }
        // The visitors are written in the same transaction, after the history.
        const int written = write_history(db, now);
        keep_demo_visitors_live(db, now);
        tx.commit();
        return written;
    });
}

}  // namespace lumora::shop
