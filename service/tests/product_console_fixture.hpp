// The product console's tests: the staff fixture with the product
// procedures registered, and a small supplied catalogue.
//
//   instagram: Fresh, Aged, Old (disabled); games (an umbrella): Steam
//   base product 80 (instagram) holds the supplier items
//     801 Fresh  sell 0.50 cost 0.40  variant 1           3 lines
//     802 Fresh  sell 0.90 cost 0.60  variant 2 (primary) no lines
//     803 Fresh  sell 0.70 cost 0.30  variant 2           2 lines
//     811 Aged   sell 3.00 no cost    variant 3           1 line
//   variant 4 is a Steam variant without items
//   shop product 5 "IG 货源商品": markup 2, origin 3, no bindings yet
#pragma once

#include <cstdint>
#include <string>

#include "admin_console_fixture.hpp"
#include "shop/admin_product_procedures.hpp"

namespace lumora::testing {

inline constexpr std::int64_t kShopProduct = 5;
inline constexpr std::int64_t kBaseProduct = 80;

inline void seed_supplied_catalogue(store::Database& db) {
    db.execute_script(
        "INSERT INTO categories (id, code, label_zh, label_en) VALUES"
        " (1, 'instagram', 'Ins', 'Instagram'), (2, 'games', '游戏', 'Games');"
        "INSERT INTO subcategories (category_id, code, label_zh, label_en, enabled) VALUES"
        " (1, 'Fresh', '新号', 'Fresh', 1), (1, 'Aged', '老号', 'Aged', 1),"
        " (1, 'Old', '旧号', 'Old', 0), (2, 'Steam', 'Steam', 'Steam', 1);"
        "INSERT INTO products (id, kind, title, category, created_at)"
        " VALUES (80, 'social', 'Instagram 货源', 'instagram', 0);"
        "INSERT INTO product_types (id, product_id, subcategory, label_zh, label_en) VALUES"
        " (1, 80, 'Fresh', '新号', 'Fresh'), (2, 80, 'Aged', '老号', 'Aged');"
        "INSERT INTO logical_variants (id, category, subcategory, label_zh, label_en, sort_order)"
        " VALUES (1, 'instagram', 'Fresh', '美国', 'US', 1), (2, 'instagram', 'Fresh', '欧洲',"
        " 'EU', 2), (3, 'instagram', 'Aged', NULL, NULL, 1), (4, 'games', 'Steam', 'S', 'S', 1);"
        "INSERT INTO product_variants (id, type_id, label_zh, label_en, sell_cents, cost_cents,"
        " supplier_id, logical_variant_id, member_rank) VALUES"
        " (801, 1, '美国款', 'US item', 50, 40, 1, 1, 0),"
        " (802, 1, '欧洲款', 'EU item', 90, 60, 2, 2, 0),"
        " (803, 1, '欧洲款二', 'EU item 2', 70, 30, 1, 2, 1),"
        " (811, 2, '老号款', 'Aged item', 300, NULL, 1, 3, 0);"
        "INSERT INTO products (id, title, price_fen, origin_price_fen, image, markup_ratio,"
        " origin_ratio, created_at)"
        " VALUES (5, 'IG 货源商品', 990, 1990, 'https://example.com/a.png', 2, 3, 0)");
    add_lines(db, {kBaseProduct, 801}, "us", 3);
    add_lines(db, {kBaseProduct, 803}, "eu", 2);
    add_lines(db, {kBaseProduct, 811}, "aged", 1);
}

class ProductConsoleTest : public ConsoleTest {
protected:
    ProductConsoleTest() {
        shop::register_admin_product_procedures(shop_.router(), shop_.runtime_ptr());
        db([](store::Database& d) { seed_supplied_catalogue(d); });
    }

    // The refusal's code name, or "" when the call succeeded.
    std::string refusal(const std::string& path,
                        std::vector<std::pair<std::string, wire::Value>> in) {
        return staff_refusal(path, input_object(std::move(in)));
    }

    std::int64_t bind(std::optional<std::string> subcategory, std::optional<std::int64_t> variant,
                      std::int64_t supplier = 1) {
        const wire::Value answer = staff_call(
            "unifiedProducts.addProductBinding",
            input_object(
                {{"productId", wire::Value(kShopProduct)},
                 {"supplierId", wire::Value(supplier)},
                 {"category", wire::Value("instagram")},
                 {"subcategory", subcategory ? wire::Value(*subcategory) : wire::Value(nullptr)},
                 {"logicalVariantId", variant ? wire::Value(*variant) : wire::Value(nullptr)}}));
        return static_cast<std::int64_t>(answer.find("id")->as_number());
    }
};

}  // namespace lumora::testing
