// What buying from the balance and from the partner marketplace adds to the
// store.
//
// A variant is either drawn from the shop's own pool or bought from a
// supplier when it is ordered ("direct"); the latter is prepared after
// payment, so its orders go through "processing". Variants that are the same
// offer from several suppliers share a logical variant id.
//
// A ledger row may name the order it pays for or refunds; the partial unique
// index lets the store itself guarantee that an order is charged once and
// refunded once, whoever notices a failed delivery first.
//
// A repeated request (the same Idempotency-Key from the same buyer) finds the
// answer the first one got in idempotency_keys, written in the transaction
// that did the work, so the primary key decides which of two racing requests
// counts. The fingerprint holds the request without its secrets.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kPurchasesSchemaSql =
    "ALTER TABLE product_variants ADD COLUMN sourcing_mode TEXT NOT NULL DEFAULT 'pool'"
    " CHECK (sourcing_mode IN ('pool', 'direct'));"
    "ALTER TABLE product_variants ADD COLUMN logical_variant_id INTEGER;"
    "ALTER TABLE ledger ADD COLUMN order_ref INTEGER REFERENCES orders(id);"
    "CREATE UNIQUE INDEX ledger_once_per_order ON ledger(order_ref, type)"
    " WHERE order_ref IS NOT NULL;"
    "CREATE TABLE idempotency_keys ("
    " scope TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " fingerprint TEXT NOT NULL,"
    " status INTEGER NOT NULL,"
    " body TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " PRIMARY KEY (scope, key)) WITHOUT ROWID;"
    // Orders placed at the partner marketplace. The partner takes the
    // payment on its own page; the shop only keeps what it handed over.
    "CREATE TABLE partner_orders ("
    " id INTEGER PRIMARY KEY,"
    " order_id TEXT NOT NULL UNIQUE,"
    " partner_product_id INTEGER NOT NULL,"
    " title TEXT NOT NULL,"
    " quantity INTEGER NOT NULL CHECK (quantity >= 1),"
    " email TEXT NOT NULL,"
    " payment_system TEXT NOT NULL,"
    " amount_cents INTEGER NOT NULL CHECK (amount_cents >= 0),"
    " status TEXT NOT NULL DEFAULT 'waiting' CHECK (status IN ('waiting', 'paid')),"
    " created_at INTEGER NOT NULL,"
    " paid_at INTEGER)";

}  // namespace lumora::shop
