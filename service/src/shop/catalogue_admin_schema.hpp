// What the console keeps to shape the catalogue: suppliers and the mapping of
// subcategories to their categories, minimum-order rules, content overrides,
// logical variants and the bindings that price the shop's own products from
// supplier items.
//
// A supplier item is a row of product_variants (its id is the item's
// external id): it belongs to the platform's base product, keeps its own
// credential pool, and now also its supplier, cost, live stock, lock and
// place among the members of its logical variant. Every item belongs to
// exactly one logical variant; an unmerged item is a variant of one member.
// Logical variants, rules and bindings name categories and subcategories by
// code, as products do, so moving a subcategory rewrites codes in one
// transaction. Money is in US cents.
#pragma once

#include <string_view>

namespace lumora::shop {

// Gives every supplier item without a logical variant one of its own (and
// the variant of an item sold by live purchase the "direct" mode). The
// new variant's id is the item's id shifted past every id in use, so it can
// never take the id of a variant that already groups other items.
inline constexpr std::string_view kBackfillLogicalVariantsSql =
    "CREATE TEMP TABLE lv_offset AS"
    " SELECT MAX(COALESCE((SELECT MAX(id) FROM logical_variants), 0),"
    "  COALESCE((SELECT MAX(logical_variant_id) FROM product_variants), 0)) AS n;"
    "INSERT OR IGNORE INTO logical_variants (id, category, subcategory, sort_order)"
    " SELECT v.logical_variant_id, COALESCE(p.category, ''), t.subcategory, MIN(v.sort_order)"
    " FROM product_variants v JOIN product_types t ON t.id = v.type_id"
    " JOIN products p ON p.id = t.product_id"
    " WHERE v.logical_variant_id IS NOT NULL GROUP BY v.logical_variant_id;"
    "INSERT INTO logical_variants (id, category, subcategory, sort_order)"
    " SELECT v.id + (SELECT n FROM lv_offset), COALESCE(p.category, ''), t.subcategory,"
    "  v.sort_order"
    " FROM product_variants v JOIN product_types t ON t.id = v.type_id"
    " JOIN products p ON p.id = t.product_id"
    " WHERE v.logical_variant_id IS NULL;"
    "UPDATE product_variants SET logical_variant_id = id + (SELECT n FROM lv_offset)"
    " WHERE logical_variant_id IS NULL;"
    // Items that were bought from their supplier one by one keep selling that way.
    "UPDATE logical_variants SET sourcing_mode = 'direct' WHERE sourcing_mode IS NULL AND id IN"
    " (SELECT logical_variant_id FROM product_variants WHERE sourcing_mode = 'direct');"
    "DROP TABLE lv_offset";

inline constexpr std::string_view kCatalogueAdminSchemaSql =
    "ALTER TABLE categories ADD COLUMN content_override TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE subcategories ADD COLUMN sourcing_mode TEXT NOT NULL DEFAULT 'pool'"
    " CHECK (sourcing_mode IN ('pool', 'direct'));"
    "ALTER TABLE subcategories ADD COLUMN auto_restock INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE subcategories ADD COLUMN restock_threshold INTEGER NOT NULL DEFAULT 0"
    " CHECK (restock_threshold >= 0);"
    "ALTER TABLE subcategories ADD COLUMN restock_qty INTEGER NOT NULL DEFAULT 0"
    " CHECK (restock_qty >= 0);"
    "ALTER TABLE subcategories ADD COLUMN content_override TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE suppliers ("
    " id INTEGER PRIMARY KEY,"
    " code TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL);"
    "INSERT INTO suppliers (id, code, name) VALUES (1, 'accsmarket', 'AccsMarket'),"
    " (2, 'buyaccs', 'BuyAccs');"
    // One mapping per supplier and subcategory; external_cat_id is the
    // supplier's own category id, NULL when not known yet.
    "CREATE TABLE supplier_links ("
    " id INTEGER PRIMARY KEY,"
    " subcategory_id INTEGER NOT NULL REFERENCES subcategories(id) ON DELETE CASCADE,"
    " supplier_id INTEGER NOT NULL REFERENCES suppliers(id),"
    " external_cat_id TEXT,"
    " enabled INTEGER NOT NULL DEFAULT 1,"
    " UNIQUE (subcategory_id, supplier_id));"
    "CREATE TABLE min_order_rules ("
    " category TEXT NOT NULL,"
    " subcategory TEXT NOT NULL,"
    " min_qty INTEGER NOT NULL CHECK (min_qty >= 1),"
    " step INTEGER NOT NULL CHECK (step >= 1),"
    " PRIMARY KEY (category, subcategory)) WITHOUT ROWID;"
    // sourcing_mode NULL inherits the subcategory's. A pending variant is an
    // automatic grouping waiting for staff; target_lv_id names the variant it
    // proposes to join.
    "CREATE TABLE logical_variants ("
    " id INTEGER PRIMARY KEY,"
    " category TEXT NOT NULL,"
    " subcategory TEXT NOT NULL,"
    " label_zh TEXT,"
    " label_en TEXT,"
    " desc_zh TEXT,"
    " desc_en TEXT,"
    " sort_order INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1,"
    " sourcing_mode TEXT CHECK (sourcing_mode IS NULL OR sourcing_mode IN ('pool', 'direct')),"
    " pricing_mode TEXT NOT NULL DEFAULT 'max'"
    "  CHECK (pricing_mode IN ('max', 'min', 'median', 'manual')),"
    " manual_cost_cents INTEGER CHECK (manual_cost_cents IS NULL OR manual_cost_cents >= 0),"
    " status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'pending_review')),"
    " target_lv_id INTEGER,"
    " confidence REAL);"
    "CREATE INDEX logical_variants_by_subcategory"
    " ON logical_variants(category, subcategory, sort_order);"
    "ALTER TABLE product_variants ADD COLUMN supplier_id INTEGER REFERENCES suppliers(id);"
    "ALTER TABLE product_variants ADD COLUMN cost_cents INTEGER"
    " CHECK (cost_cents IS NULL OR cost_cents >= 0);"
    "ALTER TABLE product_variants ADD COLUMN direct_stock INTEGER NOT NULL DEFAULT 0"
    " CHECK (direct_stock >= 0);"
    "ALTER TABLE product_variants ADD COLUMN sold_out INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE product_variants ADD COLUMN locked INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE product_variants ADD COLUMN member_rank INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE product_variants ADD COLUMN attrs TEXT;"
    "CREATE INDEX product_variants_by_logical ON product_variants(logical_variant_id, member_rank);"
    // The shop's own products: the picture, SEO keywords (a JSON array), the
    // description as JSON segments, and for products priced from supplier
    // items the platform they sell under, their supplier and price ratios.
    "ALTER TABLE products ADD COLUMN image TEXT;"
    "ALTER TABLE products ADD COLUMN keywords TEXT NOT NULL DEFAULT '[]';"
    "ALTER TABLE products ADD COLUMN content_segments TEXT;"
    "ALTER TABLE products ADD COLUMN supplier_category TEXT;"
    "ALTER TABLE products ADD COLUMN supplier_id INTEGER REFERENCES suppliers(id);"
    "ALTER TABLE products ADD COLUMN markup_ratio REAL NOT NULL DEFAULT 1.5"
    " CHECK (markup_ratio > 0);"
    "ALTER TABLE products ADD COLUMN origin_ratio REAL NOT NULL DEFAULT 2"
    " CHECK (origin_ratio >= 1);"
    "ALTER TABLE products ADD COLUMN intro_override TEXT;"
    "ALTER TABLE partner_products ADD COLUMN supplier_id INTEGER REFERENCES suppliers(id);"
    // The first binding of a product (lowest id) is its primary one.
    "CREATE TABLE product_bindings ("
    " id INTEGER PRIMARY KEY,"
    " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
    " supplier_id INTEGER NOT NULL REFERENCES suppliers(id),"
    " category TEXT NOT NULL,"
    " subcategory TEXT,"
    " logical_variant_id INTEGER REFERENCES logical_variants(id) ON DELETE CASCADE,"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX product_bindings_by_product ON product_bindings(product_id, id);";

}  // namespace lumora::shop
