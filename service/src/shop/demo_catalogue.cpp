/*
 * Fills an empty store with the demo catalogue described by a JSON document, then back-dates a few
 * purchases through the real order functions. Inside one transaction, seed_demo_catalogue writes
 * categories with their subcategories, standard products with product-level stock, social products
 * with their types, variants and per-variant stock, and partner products. It then runs the logical
 * variant backfill, assigns demo suppliers and costs, and seeds the admin and shop extras. One
 * std::mt19937 seeded with kDemoSeed is passed to every demo_credentials call, so the credentials
 * depend on the order in which items are written. A store that already holds products is left
 * alone.
 */
#include "shop/demo_catalogue.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>

#include "shop/catalogue_admin_schema.hpp"
#include "shop/demo_catalogue_admin.hpp"
#include "shop/demo_catalogue_stock.hpp"
#include "shop/demo_shop_products.hpp"
#include "shop/mail.hpp"
#include "shop/orders.hpp"
#include "shop/stock.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

constexpr std::int64_t kMinuteMs = 60'000;
// The same made-up credentials on every demo run, so screenshots and notes
// about the demo stay true.
constexpr std::mt19937::result_type kDemoSeed = 20240601;

// Absent keys and JSON null both bind SQL NULL. Any other value must be a string, or get throws a
// json::exception, which seed_demo_catalogue reports as a malformed catalogue.
void bind_text_or_null(store::Statement& statement, int index, const json& object,
                       const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        statement.bind_null(index);
    } else {
        statement.bind_text(index, it->get<std::string>());
    }
}

// Decimal amounts become integer cents, rounded to the nearest because the product with 100.0 is
// rarely exact. 9.99 * 100 is just under 999 in binary, and llround gives 999 where truncation
// would give 998.
std::int64_t cents(const json& amount) { return std::llround(amount.get<double>() * 100.0); }

// A missing or non-array member throws std::invalid_argument. That is not a json::exception, so it
// reaches the caller unchanged.
const json& array_member(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) {
        throw std::invalid_argument(std::string("demo catalogue needs an array ") + key);
    }
    return *it;
}

void insert_categories(store::Database& db, const json& categories) {
    // Both statements are prepared once and reused; reset after each run lets the next row bind
    // again.
    store::Statement category = db.prepare(
        "INSERT INTO categories (code, label_zh, label_en, label_ja, label_ko, icon, sort_order,"
        " enabled) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    store::Statement type = db.prepare(
        "INSERT INTO subcategories (category_id, code, label_zh, label_en, label_ja, label_ko,"
        " sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // order numbers categories from 0 in document order, and sub_order restarts at 0 for each
    // category.
    int order = 0;
    for (const json& c : categories) {
        category.bind_text(1, c.at("code").get<std::string>())
            .bind_text(2, c.at("labelZh").get<std::string>())
            .bind_text(3, c.at("labelEn").get<std::string>());
        bind_text_or_null(category, 4, c, "labelJa");
        bind_text_or_null(category, 5, c, "labelKo");
        // icon defaults to empty text and enabled defaults to true.
        category.bind_text(6, c.value("icon", ""))
            .bind_int(7, order++)
            .bind_int(8, c.value("enabled", true) ? 1 : 0)
            .run();
        category.reset();
        // Read right after the category insert so its subcategories point at it; reset does not
        // change last_insert_rowid.
        const std::int64_t category_id = db.last_insert_rowid();
        int sub_order = 0;
        for (const json& s : c.value("subcategories", json::array())) {
            type.bind_int(1, category_id)
                .bind_text(2, s.at("code").get<std::string>())
                .bind_text(3, s.at("labelZh").get<std::string>())
                .bind_text(4, s.at("labelEn").get<std::string>());
            bind_text_or_null(type, 5, s, "labelJa");
            bind_text_or_null(type, 6, s, "labelKo");
            type.bind_int(7, sub_order++).run();
            type.reset();
        }
    }
}

// One row of products; standard and social products share it.
void insert_product(store::Database& db, const json& p, bool social, int order, std::int64_t now) {
    // delivery defaults to instant, and only "manual" changes it. That choice also picks the
    // default pay type.
    const bool manual = p.value("delivery", "instant") == "manual";
    // Only standard products need stock.format; it selects the delivery format text appended to
    // both contents.
    const std::string format = social ? "" : p.at("stock").at("format").get<std::string>();
    store::Statement insert = db.prepare(
        "INSERT INTO products (id, kind, title, title_en, category, subcategory, icon, pay_type,"
        " price_fen, origin_price_fen, content, content_en, max_qty, delivery, audit_visible,"
        " sort_order, created_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    insert.bind_int(1, p.at("id").get<std::int64_t>())
        .bind_text(2, social ? "social" : "standard")
        .bind_text(3, p.at("title").get<std::string>());
    bind_text_or_null(insert, 4, p, "titleEn");
    bind_text_or_null(insert, 5, p, "category");
    bind_text_or_null(insert, 6, p, "subcategory");
    bind_text_or_null(insert, 7, p, "icon");
    // Social products store a price of 0 here because their prices sit on each variant. A missing
    // originPrice is stored as 0 here, whereas variants store NULL. maxQty defaults to 20 and
    // audit to off.
    insert.bind_text(8, p.value("payType", manual ? "人工发货" : "自动发货"))
        .bind_int(9, social ? 0 : cents(p.at("price")))
        .bind_int(10, p.contains("originPrice") ? cents(p.at("originPrice")) : 0)
        .bind_text(11, p.value("content", "") + (social ? "" : delivery_format_zh(format)))
        .bind_text(12, p.value("contentEn", "") + (social ? "" : delivery_format_en(format)))
        .bind_int(13, p.value("maxQty", 20))
        .bind_text(14, manual ? "manual" : "instant")
        .bind_int(15, p.value("audit", false) ? 1 : 0)
        .bind_int(16, order)
        .bind_int(17, now)
        .run();
}

void insert_types(store::Database& db, const json& product, std::mt19937& random,
                  std::int64_t now) {
    const std::int64_t product_id = product.at("id").get<std::int64_t>();
    store::Statement type = db.prepare(
        "INSERT INTO product_types (product_id, subcategory, label_zh, label_en, label_ja,"
        " label_ko, content, content_en, min_order_qty, order_step, sort_order)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    store::Statement variant = db.prepare(
        "INSERT INTO product_variants (id, type_id, label_zh, label_en, label_ja, label_ko,"
        " desc_zh, desc_en, sell_cents, origin_cents, sort_order, max_per_order, sourcing_mode,"
        " logical_variant_id)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    // type_order and variant_order give 0-based positions in document order, and variant_order
    // restarts for each type.
    int type_order = 0;
    for (const json& t : array_member(product, "types")) {
        type.bind_int(1, product_id)
            .bind_text(2, t.at("subcategory").get<std::string>())
            .bind_text(3, t.at("labelZh").get<std::string>())
            .bind_text(4, t.at("labelEn").get<std::string>());
        bind_text_or_null(type, 5, t, "labelJa");
        bind_text_or_null(type, 6, t, "labelKo");
        bind_text_or_null(type, 7, t, "content");
        bind_text_or_null(type, 8, t, "contentEn");
        type.bind_int(9, t.value("minOrderQty", 1))
            .bind_int(10, t.value("orderStep", 1))
            .bind_int(11, type_order++)
            .run();
        type.reset();
        // The type's row id, read before its variants are inserted, becomes each variant's
        // type_id.
        const std::int64_t type_id = db.last_insert_rowid();
        int variant_order = 0;
        for (const json& v : array_member(t, "variants")) {
            // Variant ids come from the document rather than from the store, so pools and logical
            // variants can refer to them.
            const std::int64_t variant_id = v.at("id").get<std::int64_t>();
            variant.bind_int(1, variant_id)
                .bind_int(2, type_id)
                .bind_text(3, v.at("labelZh").get<std::string>())
                .bind_text(4, v.at("labelEn").get<std::string>());
            bind_text_or_null(variant, 5, v, "labelJa");
            bind_text_or_null(variant, 6, v, "labelKo");
            bind_text_or_null(variant, 7, v, "descZh");
            bind_text_or_null(variant, 8, v, "descEn");
            variant.bind_int(9, cents(v.at("price")));
            if (v.contains("originPrice")) {
                variant.bind_int(10, cents(v.at("originPrice")));
            } else {
                variant.bind_null(10);
            }
            // maxPerOrder defaults to 500 and sourcingMode to "pool". A variant without
            // logicalVariantId is stored with NULL.
            variant.bind_int(11, variant_order++)
                .bind_int(12, v.value("maxPerOrder", 500))
                .bind_text(13, v.value("sourcingMode", "pool"));
            if (v.contains("logicalVariantId")) {
                variant.bind_int(14, v.at("logicalVariantId").get<std::int64_t>());
            } else {
                variant.bind_null(14);
            }
            variant.run();
            variant.reset();
            // Each variant gets its own pool, keyed by product and variant id, filled from its
            // stock description with the shared generator.
            add_stock(db, PoolRef{product_id, variant_id}, demo_credentials(v.at("stock"), random),
                      now);
        }
    }
}

void insert_partners(store::Database& db, const json& partners) {
    store::Statement insert = db.prepare(
        "INSERT INTO partner_products (id, title, title_en, icon, category, subcategory,"
        " total_stock, min_price_cents, max_price_cents, rating, reject_rate, sort_order)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    int order = 0;
    for (const json& p : partners) {
        insert.bind_int(1, p.at("id").get<std::int64_t>())
            .bind_text(2, p.at("title").get<std::string>());
        bind_text_or_null(insert, 3, p, "titleEn");
        bind_text_or_null(insert, 4, p, "icon");
        bind_text_or_null(insert, 5, p, "category");
        bind_text_or_null(insert, 6, p, "subcategory");
        // maxPrice falls back to minPrice, and rating and rejectRate default to 0.
        insert.bind_int(7, p.value("totalStock", 0))
            .bind_int(8, cents(p.at("minPrice")))
            .bind_int(9, cents(p.value("maxPrice", p.at("minPrice"))))
            .bind_double(10, p.value("rating", 0.0))
            .bind_double(11, p.value("rejectRate", 0.0))
            .bind_int(12, order++)
            .run();
        insert.reset();
    }
}

// Standard products come before social ones and share one counter, so sort_order runs on across
// both lists: three standard products take 0 to 2 and the first social product takes 3. The
// returned count is the number of products written.
int insert_catalogue(store::Database& db, const json& catalogue, std::int64_t now) {
    std::mt19937 random(kDemoSeed);
    insert_categories(db, array_member(catalogue, "categories"));
    int written = 0;
    for (const json& p : array_member(catalogue, "products")) {
        insert_product(db, p, false, written++, now);
        // Standard products are stocked at product level, with no variant in the pool key.
        add_stock(db, PoolRef{p.at("id").get<std::int64_t>(), std::nullopt},
                  demo_credentials(p.at("stock"), random), now);
    }
    for (const json& p : array_member(catalogue, "socialProducts")) {
        insert_product(db, p, true, written++, now);
        insert_types(db, p, random, now);
    }
    insert_partners(db, array_member(catalogue, "partnerProducts"));
    return written;
}

// Past purchases go through the real order steps, back-dated, so the ticker
// of recent orders has something to show and the pools shrink to match.
// Their buyers are made up: the delivery mails the steps write are dropped.
void place_past_orders(store::Store& store, const json& orders, std::int64_t now) {
    // The id of the last mail before any order is placed, so only the mail these orders write is
    // discarded afterwards.
    const std::int64_t mail_before = store.with(last_mail_id);
    for (const json& o : orders) {
        // For example, minutesAgo 30 puts the payment 1,800,000 ms before now.
        const std::int64_t paid_at = now - o.at("minutesAgo").get<std::int64_t>() * kMinuteMs;
        // Each order runs in its own store.with call.
        store.with([&](store::Database& db) {
            const std::int64_t product_id = o.at("productId").get<std::int64_t>();
            store::Statement price = db.prepare("SELECT price_fen FROM products WHERE id = ?1");
            price.bind_int(1, product_id);
            if (!price.step()) {
                throw std::invalid_argument("a demo order names an unknown product");
            }
            NewOrder order;
            order.pool = PoolRef{product_id, std::nullopt};
            order.num = o.at("num").get<std::int64_t>();
            order.email = o.at("email").get<std::string>();
            // The unit price is read from products.price_fen, so each order is priced as seeded.
            order.unit_fen = price.column_int(0);
            order.payment = std::string(kPayWechat);
            order.lifetime_ms = 15 * kMinuteMs;
            // The order is created one minute before payment with a 15-minute lifetime, so the
            // payment at paid_at falls inside it. When create_order returns nothing, the order is
            // skipped and no payment is made.
            const std::optional<Order> created = create_order(db, order, paid_at - kMinuteMs);
            if (created) {
                pay_order(db, created->order_id, paid_at, SettlementPolicy{});
            }
        });
    }
    store.with([mail_before](store::Database& db) { discard_mail_after(db, mail_before); });
}

}  // namespace

int seed_demo_catalogue(store::Store& store, std::string_view catalogue_json, std::int64_t now) {
    // Parsing with exceptions off yields a discarded value on bad JSON. That value is not an
    // object, so it is refused like any other non-object document.
    const json catalogue = json::parse(catalogue_json, nullptr, false);
    if (!catalogue.is_object()) {
        throw std::invalid_argument("the demo catalogue must be a JSON object");
    }
    int written = 0;
    try {
        written = store.with([&](store::Database& db) {
            store::Transaction tx(db);
            // The emptiness check runs in the same transaction as the writes. If any product
            // exists, 0 is returned and nothing is written or ordered.
            store::Statement count = db.prepare("SELECT COUNT(*) FROM products");
            count.step();
            if (count.column_int(0) > 0) {
                return 0;
            }
            count.reset();  // an open read would keep the backfill from dropping its table
            const int n = insert_catalogue(db, catalogue, now);
            // The backfill runs once every variant row exists. The supply update that follows
            // touches only rows without a supplier: id 9 (9 % 3 = 0) goes to supplier 2 and id 10
            // to supplier 1. A sell price of 999 cents gives a cost of 999 * 6 / 10 = 599 after
            // integer division.
            db.execute_script(kBackfillLogicalVariantsSql);
            // Demo supply: items from both suppliers, bought at 60% of their price.
            db.execute_script(
                "UPDATE product_variants SET supplier_id = CASE WHEN id % 3 = 0 THEN 2 ELSE 1 END,"
                " cost_cents = sell_cents * 6 / 10 WHERE supplier_id IS NULL;"
                "UPDATE partner_products SET supplier_id = 1 WHERE supplier_id IS NULL");
            seed_demo_catalogue_admin(db);
            seed_demo_shop_products(db, now);
            tx.commit();
            return n;
        });
        // Past orders run only after the catalogue is committed, and only when this call wrote it.
        if (written > 0) {
            place_past_orders(store, catalogue.value("recentOrders", json::array()), now);
        }
    } catch (const json::exception& e) {
        throw std::invalid_argument(std::string("the demo catalogue is malformed: ") + e.what());
    }
    return written;
}

}  // namespace lumora::shop
