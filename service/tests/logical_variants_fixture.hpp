// The logical-variant tests' shop: the staff console over HTTP with the
// logical-variant procedures and paths, and a social product ("tiktok",
// type "Fresh") whose supplier items the test groups as it needs.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "admin_orders_fixture.hpp"
#include "shop/logical_variant_procedures.hpp"

namespace lumora::testing {

// The shared id 20 of the tiktok category, the product and its one product type inserted below. It
// is also the product half of every PoolRef the tests read stock from.
inline constexpr std::int64_t kTikTok = 20;

// One supplier item that belongs to logical variant lv. Money is in cents, so the default cost of
// 100 reads back as 1.0. supplier is a supplier code that is looked up when the row is inserted.
// stock is how many stock lines the item starts with. Members of a variant are ordered by rank,
// then by id.
struct Item {
    std::int64_t id = 0;
    std::int64_t lv = 0;
    std::string supplier = "accsmarket";
    std::int64_t cost_cents = 100;
    int stock = 0;
    std::int64_t rank = 0;
    bool enabled = true;
    bool locked = false;
    std::string title = "US · e-mail verified";
    std::int64_t sell_cents = 200;
};

class LogicalVariantsTest : public AdminOrdersTest {
protected:
    // The procedures are registered before any rows exist. Each fixture therefore starts with one
    // social product: one category, one subcategory and one type, all numbered 20, and no variants
    // or items.
    LogicalVariantsTest() {
        shop::register_logical_variant_procedures(shop_.router(), shop_.runtime_ptr());
        db([&](store::Database& d) {
            d.execute_script(
                "INSERT INTO categories (id, code, label_zh, label_en) VALUES"
                " (20, 'tiktok', '抖音', 'TikTok');"
                "INSERT INTO subcategories (category_id, code, label_zh, label_en) VALUES"
                " (20, 'Fresh', '新号', 'Fresh');"
                "INSERT INTO products (id, kind, title, category, created_at)"
                " VALUES (20, 'social', '抖音账号', 'tiktok', 0);"
                "INSERT INTO product_types (id, product_id, subcategory, label_zh, label_en)"
                " VALUES (20, 20, 'Fresh', '新号', 'Fresh')");
        });
    }

    // Every variant is created under tiktok/Fresh. The enabled flag is stored as 1 or 0.
    void add_variant(std::int64_t id, std::int64_t sort_order = 0,
                     const std::string& status = "active", bool enabled = true) {
        db([&](store::Database& d) {
            d.prepare(
                 "INSERT INTO logical_variants (id, category, subcategory, sort_order, status,"
                 " enabled) VALUES (?1, 'tiktok', 'Fresh', ?2, ?3, ?4)")
                .bind_int(1, id)
                .bind_int(2, sort_order)
                .bind_text(3, status)
                .bind_int(4, enabled ? 1 : 0)
                .run();
        });
    }

    // The same title fills both labels, because ?2 is bound once and used twice. The item always
    // gets type 20. Its supplier_id comes from a subquery on the supplier code, so an unknown code
    // leaves it NULL.
    void add_item(const Item& item) {
        db([&](store::Database& d) {
            d.prepare(
                 "INSERT INTO product_variants (id, type_id, label_zh, label_en, sell_cents,"
                 " logical_variant_id, supplier_id, cost_cents, member_rank, enabled, locked)"
                 " VALUES (?1, 20, ?2, ?2, ?3, ?4,"
                 " (SELECT id FROM suppliers WHERE code = ?5), ?6, ?7, ?8, ?9)")
                .bind_int(1, item.id)
                .bind_text(2, item.title)
                .bind_int(3, item.sell_cents)
                .bind_int(4, item.lv)
                .bind_text(5, item.supplier)
                .bind_int(6, item.cost_cents)
                .bind_int(7, item.rank)
                .bind_int(8, item.enabled ? 1 : 0)
                .bind_int(9, item.locked ? 1 : 0)
                .run();
            // Adds item.stock stock lines to the pool keyed by kTikTok and the item's own id. The
            // text built from the id is passed along with them.
            add_lines(d, shop::PoolRef{kTikTok, item.id}, "i" + std::to_string(item.id),
                      item.stock);
        });
    }

    // Converts the JSON to the wire form, makes the staff call, and converts the reply back. Tests
    // can then compare plain JSON.
    nlohmann::json call(const std::string& path, const nlohmann::json& input) {
        return wire::to_json(staff_call(path, wire::from_json(input)));
    }

    // Sets category and subcategory to this fixture's codes and overwrites any values the caller
    // passed for them.
    nlohmann::json codes(nlohmann::json extra = nlohmann::json::object()) {
        extra["category"] = "tiktok";
        extra["subcategory"] = "Fresh";
        return extra;
    }

    // Uses a page size of 20 unless the caller gives one. That holds every variant the tests
    // create, so one page is the whole list.
    nlohmann::json list(nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json input = codes(std::move(extra));
        if (!input.contains("pageSize")) {
            input["pageSize"] = 20;
        }
        return call("categories.listLogicalVariants", input);
    }

    // The ids of the listed variants, in order.
    static std::vector<std::int64_t> ids_of(const nlohmann::json& reply) {
        std::vector<std::int64_t> ids;
        // Uses at(), so a reply without an items array throws rather than giving an empty list.
        for (const auto& item : reply.at("items")) {
            ids.push_back(item.at("id").get<std::int64_t>());
        }
        return ids;
    }

    // A logical variant's member ids in priority order.
    std::vector<std::int64_t> members_of(std::int64_t lv) {
        // member_rank decides the order, and id breaks ties. For example, two members of rank 0
        // with ids 201 and 206 list as 201 then 206.
        return db([&](store::Database& d) {
            store::Statement q = d.prepare(
                "SELECT id FROM product_variants WHERE logical_variant_id = ?1"
                " ORDER BY member_rank, id");
            q.bind_int(1, lv);
            std::vector<std::int64_t> ids;
            while (q.step()) {
                ids.push_back(q.column_int(0));
            }
            return ids;
        });
    }

    // Reads the first column of the first row. The step result is ignored, so the SQL must return
    // a row.
    std::int64_t scalar(const std::string& sql) {
        return db([&](store::Database& d) {
            store::Statement q = d.prepare(sql);
            q.step();
            return q.column_int(0);
        });
    }

    // The storefront's variants of the TikTok type.
    nlohmann::json storefront() {
        // The product id is passed as the text "20". The fixture creates one type, so subcategory
        // 0 is Fresh.
        const nlohmann::json detail = wire::to_json(
            shop_.call("unifiedProducts.baseProductDetail", wire::Value(std::string("20"))));
        return detail.at("subcategories").at(0).at("variants");
    }
};

}  // namespace lumora::testing
