// The catalogue console's shop: two platforms with base products, supplier
// items in logical variants, credential lines in every state, shop products,
// a rule, supplier links and bindings, plus a digest of every row the
// structural changes may touch.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "admin_console_fixture.hpp"
#include "shop/catalogue_admin_procedures.hpp"
#include "shop/catalogue_products.hpp"

namespace lumora::testing {

// Subcategory ids of the fixture.
inline constexpr std::int64_t kTelegram = 1;
// Category ids.
inline constexpr std::int64_t kInstagram = 2;
inline constexpr std::int64_t kGames = 3;
// Subcategory ids share values with category ids (kTgFresh equals kTelegram), so the constant must
// match the parameter it is passed to.
inline constexpr std::int64_t kTgFresh = 1;
inline constexpr std::int64_t kTgAged = 2;
inline constexpr std::int64_t kIgFresh = 3;
inline constexpr std::int64_t kIgAged = 4;
// These are product ids of the two base products that carry product_types, not subcategory ids.
inline constexpr std::int64_t kTgBase = 82;
inline constexpr std::int64_t kIgBase = 80;

// Registers the catalogue admin procedures on the shop's router, then seeds the rows below. call
// and refusal wrap the key/value pairs into an input object for staff_call and staff_refusal.
class CatalogueAdminTest : public ConsoleTest {
protected:
    CatalogueAdminTest() {
        // Registration and seeding both happen in the constructor, so every test starts from the
        // same rows.
        shop::register_catalogue_admin_procedures(shop_.router(), shop_.runtime_ptr());
        db([&](store::Database& d) { seed(d); });
    }

    // Seeds categories 1 to 3, with subcategories 1 to 4 under telegram and instagram and 5 under
    // games. Base product 82 has no segments, and base 80 has segments s1 and s2. Plain products
    // are 1 to 3. Types 10 to 13 tie the base products to subcategory codes, and type 12 has its
    // own content. Items 201 and 202 share logical variant 900, and 204 sits alone in 904, all
    // under type 10. There is one minimum-order rule, for telegram Aged. Subcategory 2 has two
    // supplier links. The three bindings each have a different scope.
    static void seed(store::Database& d) {
        d.execute_script(
            "INSERT INTO categories (id, code, label_zh, label_en, label_ja, icon, sort_order) "
            "VALUES"
            " (1, 'telegram', '电报', 'Telegram', 'テレグラム', 'telegram', 1),"
            " (2, 'instagram', 'Instagram', 'Instagram', NULL, 'instagram', 2),"
            " (3, 'games', '游戏', 'Games', NULL, 'games', 3);"
            "INSERT INTO subcategories (id, category_id, code, label_zh, label_en, label_ko,"
            " sort_order) VALUES (1, 1, 'Fresh', '新号', 'Fresh', '신규', 1),"
            " (2, 1, 'Aged', '老号', 'Aged', NULL, 2), (3, 2, 'Fresh', '新号', 'Fresh', NULL, 1),"
            " (4, 2, 'Aged', '老号', 'Aged', NULL, 2), (5, 3, 'Steam', 'Steam', 'Steam', NULL, 1);"
            "INSERT INTO products (id, kind, title, category, content_segments, created_at) VALUES"
            " (82, 'social', '电报批发', 'telegram', NULL, 0),"
            " (80, 'social', 'IG 批发', 'instagram',"
            "  '[{\"id\":\"s1\",\"zh\":\"基础一\",\"en\":\"Base one\"},"
            "    {\"id\":\"s2\",\"zh\":\"基础二\",\"en\":\"Base two\"}]', 0);"
            "INSERT INTO products (id, title, category, subcategory, price_fen, created_at) VALUES"
            " (1, '电报新号', 'telegram', 'Fresh', 500, 0),"
            " (2, '电报老号', 'telegram', 'Aged', 900, 0),"
            " (3, 'IG 新号', 'instagram', 'Fresh', 300, 0);"
            "INSERT INTO product_types (id, product_id, subcategory, label_zh, label_en,"
            " content, sort_order) VALUES (10, 82, 'Fresh', '新号', 'Fresh', NULL, 1),"
            " (11, 82, 'Aged', '老号', 'Aged', NULL, 2),"
            " (12, 80, 'Fresh', '新号', 'Fresh', '自有说明', 1),"
            " (13, 80, 'Aged', '老号', 'Aged', NULL, 2);"
            "INSERT INTO logical_variants (id, category, subcategory) VALUES"
            " (900, 'telegram', 'Fresh'), (901, 'telegram', 'Aged'), (902, 'instagram', 'Fresh'),"
            " (903, 'instagram', 'Aged'), (904, 'telegram', 'Fresh');"
            "INSERT INTO product_variants (id, type_id, label_zh, label_en, sell_cents,"
            " logical_variant_id, member_rank, attrs) VALUES"
            " (201, 10, '美国新号', 'US fresh', 100, 900, 0, NULL),"
            " (202, 10, '美国新号 B', 'US fresh', 110, 900, 1, NULL),"
            " (204, 10, '英国新号', 'UK fresh', 120, 904, 0, NULL),"
            " (203, 11, '老号', 'Aged one', 200, 901, 0, NULL),"
            " (301, 12, 'IG 新号', 'IG fresh', 150, 902, 0, NULL),"
            " (302, 13, 'IG 老号', 'IG aged', 250, 903, 0, NULL);"
            "INSERT INTO min_order_rules VALUES ('telegram', 'Aged', 2, 2);"
            "INSERT INTO supplier_links (id, subcategory_id, supplier_id, external_cat_id) VALUES"
            " (1, 1, 2, '19:1'), (2, 2, 2, '19:2'), (3, 2, 1, 'tg-aged');"
            "INSERT INTO product_bindings (product_id, supplier_id, category, subcategory,"
            " logical_variant_id, created_at) VALUES (1, 2, 'telegram', 'Fresh', NULL, 0),"
            " (2, 1, 'telegram', NULL, NULL, 0), (3, 1, 'telegram', 'Fresh', 900, 0)");
        // Each of the six items gets add_lines with its {product, item} pair, a label of "line"
        // plus the item id (for example "line201") and a count of 3.
        for (const auto& [product, item] : std::vector<std::pair<std::int64_t, std::int64_t>>{
                 {82, 201}, {82, 202}, {82, 203}, {82, 204}, {80, 301}, {80, 302}}) {
            add_lines(d, {product, item}, "line" + std::to_string(item), 3);
        }
    }

    // Hands one line of each item to an order, delivered for some, reserved
    // for the others, so every state is present.
    void spread_states() {
        // The new order's id becomes the order_ref of every line touched below.
        const std::int64_t order = place({.created_at = kShopMorning});
        db([&](store::Database& d) {
            // The subquery picks the lowest-id line of each item. Even item ids become delivered
            // and odd ones reserved: 202, 204 and 302 are delivered, and 201, 203 and 301 are
            // reserved. All other lines are left as seeded.
            d.prepare(
                 "UPDATE stock_items SET state = CASE WHEN variant_id % 2 = 0 THEN 'delivered'"
                 " ELSE 'reserved' END, order_ref = ?1"
                 " WHERE id IN (SELECT MIN(id) FROM stock_items GROUP BY variant_id)")
                .bind_int(1, order)
                .run();
        });
    }

    // Lines per (state, item): moves must keep every one.
    std::map<std::pair<std::string, std::int64_t>, std::int64_t> lines_by_state() {
        // Each key is a (state, variant_id) pair and each value a count. A line that moves to
        // another state or item, or disappears, changes the map, so before and after snapshots can
        // be compared with ==.
        return db([](store::Database& d) {
            std::map<std::pair<std::string, std::int64_t>, std::int64_t> counts;
            store::Statement q = d.prepare(
                "SELECT state, variant_id, COUNT(*) FROM stock_items GROUP BY state, variant_id");
            while (q.step()) {
                counts[{q.column_text(0), q.column_int(1)}] = q.column_int(2);
            }
            return counts;
        });
    }

    // Returns the first column of the first row as an integer. step()'s result is not checked, so
    // the query must return a row.
    std::int64_t count(const std::string& sql) {
        return db([&](store::Database& d) {
            store::Statement q = d.prepare(sql);
            q.step();
            return q.column_int(0);
        });
    }

    // Returns "<null>" both when there is no row and when the value is NULL, so a missing id and a
    // NULL column read the same.
    std::string text(const std::string& sql) {
        return db([&](store::Database& d) {
            store::Statement q = d.prepare(sql);
            return q.step() && !q.column_is_null(0) ? q.column_text(0) : std::string("<null>");
        });
    }

    // Every row of every catalogue table, quoted, in key order.
    std::string digest() {
        return db([](store::Database& d) {
            std::string out;
            for (const char* table :
                 {"categories", "subcategories", "supplier_links", "min_order_rules", "products",
                  "product_types", "product_variants", "stock_items", "logical_variants",
                  "product_bindings", "partner_products"}) {
                store::Statement columns = d.prepare("SELECT name FROM pragma_table_info(?1)");
                columns.bind_text(1, table);
                // Starting from '' lets every column be appended with the same separator.
                std::string row = "''";
                while (columns.step()) {
                    row += " || '|' || quote(" + columns.column_text(0) + ")";
                }
                store::Statement rows =
                    d.prepare("SELECT " + row + " FROM " + table + " ORDER BY 1");
                out += table;
                while (rows.step()) {
                    out += "\n" + rows.column_text(0);
                }
                out += "\n";
            }
            return out;
        });
    }

public:
    wire::Value call(const std::string& path,
                     std::vector<std::pair<std::string, wire::Value>> input) {
        return staff_call(path, input_object(std::move(input)));
    }
    // Returns what staff_refusal gives for the same input. Tests compare it with error names such
    // as "BAD_REQUEST", or with "" when the call is accepted.
    std::string refusal(const std::string& path,
                        std::vector<std::pair<std::string, wire::Value>> input) {
        return staff_refusal(path, input_object(std::move(input)));
    }

    // The storefront detail of product id as JSON, read from the shop's database.
    nlohmann::json detail(std::int64_t id) {
        return wire::to_json(
            db([&](store::Database& d) { return shop::product_detail(d, std::to_string(id)); }));
    }
};

}  // namespace lumora::testing
