// The catalogue's tables. Money is kept in whole cents of its currency:
// standard products are priced in yuan (fen), social variants and partner
// listings in US dollars, so no amount ever passes through a rounding float
// on its way into the store. Times are milliseconds since the epoch.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kCatalogueSchemaSql =
    // Platforms and the account types within them; `code` is what products
    // and the storefront's filters refer to.
    "CREATE TABLE categories ("
    " id INTEGER PRIMARY KEY,"
    " code TEXT NOT NULL UNIQUE,"
    " label_zh TEXT NOT NULL,"
    " label_en TEXT NOT NULL,"
    " label_ja TEXT,"
    " label_ko TEXT,"
    " icon TEXT NOT NULL DEFAULT '',"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE subcategories ("
    " id INTEGER PRIMARY KEY,"
    " category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,"
    " code TEXT NOT NULL,"
    " label_zh TEXT NOT NULL,"
    " label_en TEXT NOT NULL,"
    " label_ja TEXT,"
    " label_ko TEXT,"
    " icon TEXT,"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1,"
    " UNIQUE (category_id, code));"
    // The shop's own products. A standard product has one yuan price and its
    // own credential pool; a social product sells through its types and
    // variants below. 'manual' delivery means a person (or a supplier)
    // prepares the account after payment, so the order shows "processing".
    "CREATE TABLE products ("
    " id INTEGER PRIMARY KEY,"
    " kind TEXT NOT NULL DEFAULT 'standard' CHECK (kind IN ('standard', 'social')),"
    " title TEXT NOT NULL,"
    " title_en TEXT,"
    " category TEXT,"
    " subcategory TEXT,"
    " icon TEXT,"
    " pay_type TEXT NOT NULL DEFAULT '自动发货',"
    " price_fen INTEGER NOT NULL DEFAULT 0 CHECK (price_fen >= 0),"
    " origin_price_fen INTEGER NOT NULL DEFAULT 0 CHECK (origin_price_fen >= 0),"
    " content TEXT NOT NULL DEFAULT '',"
    " content_en TEXT,"
    " content_ja TEXT,"
    " content_ko TEXT,"
    " min_qty INTEGER NOT NULL DEFAULT 1 CHECK (min_qty >= 1),"
    " max_qty INTEGER NOT NULL DEFAULT 20 CHECK (max_qty >= min_qty),"
    " delivery TEXT NOT NULL DEFAULT 'instant' CHECK (delivery IN ('instant', 'manual')),"
    " audit_visible INTEGER NOT NULL DEFAULT 0,"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1,"
    " created_at INTEGER NOT NULL);"
    "CREATE TABLE product_types ("
    " id INTEGER PRIMARY KEY,"
    " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
    " subcategory TEXT NOT NULL,"
    " label_zh TEXT NOT NULL,"
    " label_en TEXT NOT NULL,"
    " label_ja TEXT,"
    " label_ko TEXT,"
    " content TEXT,"
    " content_en TEXT,"
    " content_ja TEXT,"
    " content_ko TEXT,"
    " min_order_qty INTEGER NOT NULL DEFAULT 1 CHECK (min_order_qty >= 1),"
    " order_step INTEGER NOT NULL DEFAULT 1 CHECK (order_step >= 1),"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (product_id, subcategory));"
    // A variant's id is the `externalId` the order form sends back.
    "CREATE TABLE product_variants ("
    " id INTEGER PRIMARY KEY,"
    " type_id INTEGER NOT NULL REFERENCES product_types(id) ON DELETE CASCADE,"
    " label_zh TEXT NOT NULL,"
    " label_en TEXT NOT NULL,"
    " label_ja TEXT,"
    " label_ko TEXT,"
    " desc_zh TEXT,"
    " desc_en TEXT,"
    " sell_cents INTEGER NOT NULL CHECK (sell_cents > 0),"
    " origin_cents INTEGER,"
    " max_per_order INTEGER NOT NULL DEFAULT 500 CHECK (max_per_order >= 1),"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1);"
    // Listings of the partner marketplace: shown in the catalogue, ordered
    // and delivered on the partner's side.
    "CREATE TABLE partner_products ("
    " id INTEGER PRIMARY KEY,"
    " title TEXT NOT NULL,"
    " title_en TEXT,"
    " icon TEXT,"
    " category TEXT,"
    " subcategory TEXT,"
    " total_stock INTEGER NOT NULL DEFAULT 0,"
    " min_price_cents INTEGER NOT NULL CHECK (min_price_cents >= 0),"
    " max_price_cents INTEGER,"
    " rating REAL NOT NULL DEFAULT 0,"
    " reject_rate REAL NOT NULL DEFAULT 0,"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1);"
    "CREATE INDEX products_by_category ON products(category, sort_order)";

}  // namespace lumora::shop
