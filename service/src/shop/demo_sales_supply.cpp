/*
 * Adds what surrounds the demo orders, inside the caller's transaction. supply_direct gives every
 * direct sale a supplier purchase, plus a cost snapshot for the delivered ones. reissue_some
 * attaches up to four staff reissues to recent delivered kami and stock orders. Both read the
 * DemoSale list in creation order, and only supply_direct draws from the shared generator.
 */
#include "shop/demo_sales_supply.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "shop/admin_accounts.hpp"

namespace lumora::shop {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;

// An empty order_ref leaves the purchase unlinked from any order. `at` is its creation time in
// milliseconds.
struct Purchase {
    std::optional<std::int64_t> order_ref;
    std::string number;
    std::int64_t quantity = 1;
    std::int64_t total_cents = 0;
    std::string status;
    bool crypto = false;
    std::int64_t at = 0;
};

void write_purchase(store::Database& db, const Purchase& p, std::mt19937& random) {
    store::Statement insert = db.prepare(
        "INSERT INTO supplier_orders (order_ref, accs_order_id, account_email,"
        " account_balance_cents, account_status, partner_id, quantity, unit_price_cents,"
        " total_price_cents, paid_network, status, delivered_at, crypto_currency, crypto_amount,"
        " created_at) VALUES (?1, ?2, 'buyer-desk@supplier.example', ?3, ?4, ?5, ?6, ?7, ?8,"
        " ?9, ?10, ?11, ?12, ?13, ?14)");
    p.order_ref ? insert.bind_int(1, *p.order_ref) : insert.bind_null(1);
    // Balance is 20000 to 99999, account status is 0 one time in five, and partner is 101 to 104.
    // The unit price is an integer quotient: 1000 over a quantity of 3 gives 333.
    insert.bind_text(2, p.number)
        .bind_int(3, 20000 + static_cast<std::int64_t>(random() % 80000))
        .bind_int(4, random() % 5 == 0 ? 0 : 1)
        .bind_int(5, 101 + static_cast<std::int64_t>(random() % 4))
        .bind_int(6, p.quantity)
        .bind_int(7, p.total_cents / p.quantity)
        .bind_int(8, p.total_cents)
        .bind_text(9, p.crypto ? "trc20" : "balance")
        .bind_text(10, p.status);
    // A delivered purchase is delivered two minutes after it was made.
    p.status == "delivered" ? insert.bind_int(11, p.at + 2 * kMinuteMs) : insert.bind_null(11);
    if (p.crypto) {
        // The amount is whole dollars plus a two-digit fraction from 10 to 99 made from the total:
        // 1234 cents gives 12.74.
        insert.bind_text(12, "usdttrc20")
            .bind_text(13, std::to_string(p.total_cents / 100) + "." +
                               std::to_string(10 + p.total_cents % 90));
    } else {
        insert.bind_null(12).bind_null(13);
    }
    insert.bind_int(14, p.at).run();
}

// Records a delivered order's cost in USD cents together with the supplier number, which is the
// only thing still tying the unlinked purchase to its order.
void write_snapshot(store::Database& db, std::int64_t order_ref, std::int64_t cost,
                    const std::string& number, std::int64_t at) {
    db.prepare(
          "INSERT INTO purchase_snapshots (order_ref, cost_usd_cents, supplier_order_no,"
          " created_at) VALUES (?1, ?2, ?3, ?4)")
        .bind_int(1, order_ref)
        .bind_int(2, cost)
        .bind_text(3, number)
        .bind_int(4, at)
        .run();
}

// Bought at the supplier for 60 to 85 per cent of the sell price.
void supply_direct(store::Database& db, const std::vector<DemoSale>& sales, std::mt19937& random) {
    bool weak_link_lost = false;
    for (const DemoSale& sale : sales) {
        if (sale.kind != DemoKind::Direct) {
            continue;
        }
        // The number is made from the row id, so row 5 gives AM70000185. One purchase in four is
        // paid in crypto, and each is bought a minute after its order.
        Purchase p{sale.row_id,
                   "AM" + std::to_string(70000000 + sale.row_id * 37),
                   sale.num,
                   0,
                   "",
                   random() % 4 == 0,
                   sale.created_at + kMinuteMs};
        // The cost is 60 to 85 per cent of the sell price: 1000 sell cents with a draw of 15 gives
        // 750.
        p.total_cents = sale.sell_usd_cents * (60 + static_cast<std::int64_t>(random() % 26)) / 100;
        if (sale.fulfil == "processing") {
            p.status = "pending";  // not paid yet: no cost so far
        } else if (sale.fulfil == "failed" || sale.fulfil == "refunded") {
            p.status = "failed";
        } else {
            p.status = "delivered";
            // The snapshot is written before order_ref is cleared below, so it keeps the row id.
            write_snapshot(db, sale.row_id, p.total_cents, p.number, p.at);
            // This relies on `sales` being in creation order.
            if (!weak_link_lost) {
                // The oldest purchase lost its link to a later one: only the
                // snapshot's number still finds it.
                p.order_ref.reset();
                weak_link_lost = true;
            }
        }
        write_purchase(db, p, random);
    }
}

struct DemoReissue {
    DemoKind kind;
    bool delivered;
    std::string_view source;
    std::string_view note;
    std::string_view error;
};

// Each row is one reissue. A failed row stores its error text and no note; a delivered row stores
// a note and no error.
constexpr DemoReissue kReissues[] = {
    {DemoKind::Kami, true, "kami_pool", "买家反馈卡密无效", ""},
    {DemoKind::Kami, false, "kami_pool", "",
     "卡密库存不足（需要 3 个，库存仅剩 0 个），请补充库存后重试"},
    {DemoKind::Stock, true, "accs_stock", "账号登录异常，补发一个", ""},
    {DemoKind::Stock, false, "accs_direct", "",
     "本地库存不足（需要 2 个，库存仅剩 0 "
     "个），演示服务无法向供应商实时采购账号，请补充库存后重试"},
};

// On the newest delivered orders of each kind.
void reissue_some(store::Database& db, const std::vector<DemoSale>& sales, std::int64_t now) {
    // `next` is shared across the table, so each entry takes the newest matching order older than
    // the previous target, and no order is reissued twice.
    std::size_t next = sales.size();
    for (const DemoReissue& r : kReissues) {
        const DemoSale* target = nullptr;
        while (next > 0 && target == nullptr) {
            const DemoSale& sale = sales[--next];
            if (sale.kind == r.kind && sale.fulfil == "delivered") {
                target = &sale;
            }
        }
        if (target == nullptr) {
            // Once the list is used up, the remaining entries are skipped as well.
            return;
        }
        // Failed reissues ask for 3 keys or 2 accounts, the counts their error texts name.
        const std::int64_t num = r.delivered ? 1 : (r.kind == DemoKind::Kami ? 3 : 2);
        store::Statement insert = db.prepare(
            "INSERT INTO order_reissues (order_ref, status, num, source, operator, note, error,"
            " kami, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        insert.bind_int(1, target->row_id)
            .bind_text(2, r.delivered ? "delivered" : "failed")
            .bind_int(3, num)
            .bind_text(4, r.source)
            .bind_text(5, kDemoAdminEmail);
        r.note.empty() ? insert.bind_null(6) : insert.bind_text(6, r.note);
        r.error.empty() ? insert.bind_null(7) : insert.bind_text(7, r.error);
        // Delivered reissues carry a fixed made-up key or account line. The time is an hour after
        // the order, capped at now so it is never in the future.
        insert
            .bind_text(8, !r.delivered               ? ""
                          : r.kind == DemoKind::Kami ? "KM-REISSUE-0001"
                                                     : "user-reissue@mail.example----pw2468")
            .bind_int(9, std::min(now, target->created_at + 60 * kMinuteMs))
            .run();
    }
}

}  // namespace

void write_demo_supply(store::Database& db, const std::vector<DemoSale>& sales,
                       std::mt19937& random, std::int64_t now) {
    // Purchases are written first, then reissues; reissue_some makes no draws.
    supply_direct(db, sales, random);
    reissue_some(db, sales, now);
}

}  // namespace lumora::shop
