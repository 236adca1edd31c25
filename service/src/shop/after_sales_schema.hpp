// What the console keeps about orders after the sale: staff reissues, and the
// purchases made at the account supplier for orders delivered by live
// purchase ("direct" variants).
//
// A supplier purchase names its shop order through order_ref, a weak link
// that a later purchase for another order may overwrite. The cost snapshot
// is written when the purchase is paid and keeps the supplier's order
// number, so the purchase can be found again when the link is gone.
// Money is in US cents, times in milliseconds since the epoch.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kAfterSalesSchemaSql =
    "CREATE TABLE order_reissues ("
    " id INTEGER PRIMARY KEY,"
    " order_ref INTEGER NOT NULL REFERENCES orders(id),"
    " status TEXT NOT NULL CHECK (status IN ('delivered', 'failed')),"
    " num INTEGER NOT NULL CHECK (num >= 1),"
    " source TEXT NOT NULL CHECK (source IN ('kami_pool', 'accs_stock', 'accs_direct')),"
    " operator TEXT NOT NULL,"
    " reissue_order_id TEXT,"
    " accs_note TEXT,"
    " note TEXT,"
    " error TEXT,"
    " kami TEXT NOT NULL DEFAULT '',"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX order_reissues_by_order ON order_reissues(order_ref, id);"
    "CREATE TABLE supplier_orders ("
    " id INTEGER PRIMARY KEY,"
    " order_ref INTEGER REFERENCES orders(id),"
    " accs_order_id TEXT,"
    " account_email TEXT,"
    " account_balance_cents INTEGER,"
    " account_status INTEGER,"
    " partner_id INTEGER,"
    " quantity INTEGER NOT NULL CHECK (quantity >= 1),"
    " unit_price_cents INTEGER NOT NULL CHECK (unit_price_cents >= 0),"
    " total_price_cents INTEGER NOT NULL CHECK (total_price_cents >= 0),"
    " paid_network TEXT NOT NULL DEFAULT 'balance',"
    " status TEXT NOT NULL DEFAULT 'pending',"
    " delivered_at INTEGER,"
    " crypto_currency TEXT,"
    " crypto_amount TEXT,"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX supplier_orders_by_order ON supplier_orders(order_ref);"
    "CREATE INDEX supplier_orders_by_number ON supplier_orders(accs_order_id);"
    "CREATE TABLE purchase_snapshots ("
    " order_ref INTEGER PRIMARY KEY REFERENCES orders(id),"
    " cost_usd_cents INTEGER NOT NULL CHECK (cost_usd_cents >= 0),"
    " supplier_order_no TEXT,"
    " created_at INTEGER NOT NULL);"
    // The sales figures and the console's lists go by order time.
    "CREATE INDEX orders_by_created_at ON orders(created_at)";

}  // namespace lumora::shop
