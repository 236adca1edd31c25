// Orders and the credential pool they draw from.
//
// Every credential line is a row of stock_items. Creating an order reserves
// as many available rows as it buys, in the same transaction that writes the
// order, so two orders can never hold the same line and no order can take
// more than there is. Paying delivers the reserved rows; a timed-out or
// failed order hands them back.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kOrdersSchemaSql =
    // product_id has no foreign key on purpose: an order and its delivered
    // credentials outlive a product that staff later delete. customer_id is
    // the signed-in buyer, when there was one.
    "CREATE TABLE orders ("
    " id INTEGER PRIMARY KEY,"
    " order_id TEXT NOT NULL UNIQUE,"
    " product_id INTEGER NOT NULL,"
    " variant_id INTEGER,"
    " subcategory TEXT,"
    " num INTEGER NOT NULL CHECK (num >= 1),"
    " email TEXT NOT NULL,"
    " customer_id INTEGER,"
    " price_fen INTEGER NOT NULL CHECK (price_fen >= 0),"
    " payment_usd_cents INTEGER NOT NULL DEFAULT 0,"
    " payment TEXT NOT NULL,"
    " pay_code TEXT UNIQUE,"
    " pay_currency TEXT,"
    " pay_network TEXT,"
    " pay_address TEXT,"
    " pay_amount TEXT,"
    " pay_memo TEXT,"
    " locale TEXT NOT NULL DEFAULT 'zh',"
    " delivery TEXT NOT NULL CHECK (delivery IN ('instant', 'manual')),"
    " status INTEGER NOT NULL DEFAULT 0 CHECK (status IN (0, 1, 2)),"
    " fulfill_status TEXT"
    "  CHECK (fulfill_status IN ('processing', 'delivered', 'failed', 'refunded')),"
    " kami TEXT NOT NULL DEFAULT '',"
    " created_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL,"
    " paid_at INTEGER,"
    " fulfil_after INTEGER,"
    " delivered_at INTEGER);"
    "CREATE INDEX orders_by_status ON orders(status, expires_at);"
    "CREATE INDEX orders_by_fulfilment ON orders(fulfill_status, fulfil_after);"
    "CREATE INDEX orders_by_email ON orders(email COLLATE NOCASE);"
    "CREATE INDEX orders_by_customer ON orders(customer_id, id);"
    "CREATE INDEX orders_by_paid_at ON orders(paid_at);"
    "CREATE TABLE stock_items ("
    " id INTEGER PRIMARY KEY,"
    " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
    " variant_id INTEGER REFERENCES product_variants(id) ON DELETE CASCADE,"
    " secret TEXT NOT NULL,"
    " state TEXT NOT NULL DEFAULT 'available'"
    "  CHECK (state IN ('available', 'reserved', 'delivered')),"
    " order_ref INTEGER REFERENCES orders(id),"
    " added_at INTEGER NOT NULL,"
    " CHECK ((state = 'available') = (order_ref IS NULL)));"
    "CREATE INDEX stock_by_offer ON stock_items(product_id, variant_id, state);"
    "CREATE INDEX stock_by_order ON stock_items(order_ref)";

}  // namespace lumora::shop
