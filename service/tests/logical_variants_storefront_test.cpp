// What buyers see of logical variants: one entry per listed variant, drawn
// through a member that has stock, and orders only for listed variants. Also
// the demo's extra groupings, which must leave the storefront as it was, and
// the console's live stock refresh.
#include <gtest/gtest.h>

#include <string>

#include "logical_variants_fixture.hpp"
#include "shop/catalogue_products.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/demo_catalogue_variants.hpp"
#include "shop/logical_variants.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Variant 1 (sort 1) holds 201 (accsmarket, rank 0, 2 lines, 250 cents) and 202 (buyaccs, rank 1,
// 3 lines, 270 cents). Variant 2 (sort 2) holds only 203, which has 1 line.
class Storefront : public LogicalVariantsTest {
protected:
    Storefront() {
        add_variant(1, 1);
        add_variant(2, 2);
        add_item({.id = 201, .lv = 1, .stock = 2, .sell_cents = 250});
        add_item(
            {.id = 202, .lv = 1, .supplier = "buyaccs", .stock = 3, .rank = 1, .sell_cents = 270});
        add_item({.id = 203, .lv = 2, .stock = 1, .title = "UK"});
    }

    // True only when find_offer yields the Offer alternative. Every call passes the Fresh type
    // code and the same figure 7.2.
    bool orderable(std::int64_t item) {
        return db([&](store::Database& d) {
            return std::holds_alternative<shop::Offer>(
                shop::find_offer(d, kTikTok, std::string("Fresh"), item, 7.2));
        });
    }
};

// Variant 1's stock of 5 is the 2 + 3 lines of both members. Its orderable quantity of 2 and its
// price of 2.5 (250 cents) come from 201, the first member that has stock.
TEST_F(Storefront, MergedItemsShowAsOneVariant) {
    const json variants = storefront();
    ASSERT_EQ(variants.size(), 2U) << variants;
    EXPECT_EQ(variants[0].at("externalId"), 201);
    EXPECT_EQ(variants[0].at("logicalVariantId"), 1);
    EXPECT_EQ(variants[0].at("stock"), 5);
    EXPECT_EQ(variants[0].at("maxOrderableQty"), 2);  // one order draws on one pool
    EXPECT_DOUBLE_EQ(variants[0].at("sellPrice").get<double>(), 2.5);
    EXPECT_EQ(variants[1].at("externalId"), 203);
    // Any enabled member of a listed variant may be ordered.
    EXPECT_TRUE(orderable(202));
}

// Once 201's lines are gone, 202 is the first member with stock, so its 270 cents show as 2.7 and
// its 3 lines show as the stock. With no member stocked, the entry falls back to 201, which has
// the lowest rank.
TEST_F(Storefront, TheExternalIdMovesToTheMemberWithStock) {
    db([&](store::Database& d) { d.execute("DELETE FROM stock_items WHERE variant_id = 201"); });
    json first = storefront().at(0);
    EXPECT_EQ(first.at("externalId"), 202);
    EXPECT_DOUBLE_EQ(first.at("sellPrice").get<double>(), 2.7);
    EXPECT_EQ(first.at("stock"), 3);
    db([&](store::Database& d) {
        d.execute("DELETE FROM stock_items WHERE variant_id IN (202, 203)");
    });
    first = storefront().at(0);
    EXPECT_EQ(first.at("externalId"), 201);  // none left: the primary
    EXPECT_EQ(first.at("stock"), 0);
}

// Hiding variant 1 hides both of its members from buyers and from ordering. Variant 2 is
// unaffected until it is set to pending_review, which leaves nothing listed.
TEST_F(Storefront, ADisabledOrPendingVariantDisappearsAndCannotBeOrdered) {
    call("categories.setLogicalVariantDisplay", {{"id", 1}, {"enabled", false}});
    json variants = storefront();
    ASSERT_EQ(variants.size(), 1U);
    EXPECT_EQ(variants[0].at("externalId"), 203);
    EXPECT_FALSE(orderable(201));
    EXPECT_FALSE(orderable(202));
    EXPECT_TRUE(orderable(203));
    db([&](store::Database& d) {
        d.execute("UPDATE logical_variants SET status = 'pending_review' WHERE id = 2");
    });
    EXPECT_TRUE(storefront().empty());
    EXPECT_FALSE(orderable(203));
}

// Only labelEn is given, yet labelZh shows the same text. Variant 2 has no mode of its own, so it
// inherits direct from the subcategory. Its stock of 8 is direct_stock 7 plus its 1 pool line.
TEST_F(Storefront, OwnNamesAndTheEffectiveSourcingMode) {
    call("categories.setLogicalVariantDisplay", {{"id", 2}, {"labelEn", "United Kingdom"}});
    db([&](store::Database& d) {
        d.execute("UPDATE subcategories SET sourcing_mode = 'direct' WHERE code = 'Fresh'");
        d.execute("UPDATE product_variants SET direct_stock = 7 WHERE id = 203");
    });
    call("categories.setLogicalVariantDisplay", {{"id", 1}, {"sourcingMode", "pool"}});
    const json variants = storefront();
    EXPECT_EQ(variants[1].at("labelEn"), "United Kingdom");
    EXPECT_EQ(variants[1].at("labelZh"), "United Kingdom");
    EXPECT_EQ(variants[1].at("sourcingMode"), "direct");  // the subcategory's
    // Variant 1 keeps its own pool mode, so its stock of 5 is the lines of its two members.
    EXPECT_EQ(variants[1].at("stock"), 8);
    EXPECT_EQ(variants[0].at("sourcingMode"), "pool");  // its own
    EXPECT_EQ(variants[0].at("stock"), 5);
}

// The harness's own service is set up with no supplier. A staff token gets the degraded reply, and
// a bad token gets 401.
TEST_F(Storefront, StaffRefreshLiveStockFromTheSupplier) {
    const json ask = {{"productId", 201}};
    const Reply offline = post("/api/accsmarket/products/partners", ask, std::nullopt, token_);
    EXPECT_EQ(offline.body, json({{"degraded", true}, {"error", "供应商未配置"}}));
    EXPECT_EQ(post("/api/accsmarket/products/partners", ask, std::nullopt, "bad").status, 401);
    // The storefront's own check carries no token and still answers the pool.
    EXPECT_EQ(post("/api/accsmarket/products/partners", ask, std::nullopt, std::nullopt).body,
              json({{"stock", 2}, {"degraded", false}}));

    // A second service over the same store, router and runtime. Stock it writes for 201 is read
    // back by scalar.
    RunningService demo(shop_.store(), shop_.router(), shop_.runtime_ptr(), true);
    httplib::Headers headers{{"Authorization", "Bearer " + token_}};
    // Asking twice gives the same figure both times: (201 * 37 + 11) % 200 = 48. That figure is
    // also written to 201's direct_stock.
    for (int twice = 0; twice < 2; ++twice) {
        const httplib::Result r = demo.client().Post("/api/accsmarket/products/partners", headers,
                                                     ask.dump(), "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(json::parse(r->body),
                  json({{"stock", (201 * 37 + 11) % 200}, {"degraded", false}}));
    }
    EXPECT_EQ(scalar("SELECT direct_stock FROM product_variants WHERE id = 201"),
              (201 * 37 + 11) % 200);
    // An item id that does not exist is answered with 404 and no stock figure.
    EXPECT_EQ(post("/api/accsmarket/products/partners", {{"productId", 999}}, std::nullopt, token_)
                  .status,
              404);
}

// The demo's own items as buyers saw them before items were grouped.
TEST(DemoLogicalVariants, LeaveTheStorefrontAsItWas) {
    ShopHarness shop;
    // The catalogue must seed at least one row. The groupings are then seeded, and only the first
    // call reports that it did anything.
    ASSERT_GT(shop::seed_demo_catalogue(shop.store(), shop::demo_catalogue_json(), kT0), 0);
    ASSERT_TRUE(shop::seed_demo_logical_variants(shop.store()));
    EXPECT_FALSE(shop::seed_demo_logical_variants(shop.store()));  // once
    // For each demo product and type, the shown (externalId, sourcingMode, stock) rows must equal
    // the items excluding 8004, 8103 and 8203, ordered by sort_order then id, with their available
    // line counts.
    for (const std::int64_t product : {80, 81, 82, 83}) {
        const json detail = wire::to_json(
            shop.call("unifiedProducts.baseProductDetail", wire::Value(std::to_string(product))));
        for (const json& type : detail.at("subcategories")) {
            const json expected = shop.store().with([&](store::Database& d) {
                store::Statement q = d.prepare(
                    "SELECT v.id, v.sourcing_mode, (SELECT COUNT(*) FROM stock_items s"
                    "  WHERE s.variant_id = v.id AND s.state = 'available')"
                    " FROM product_variants v JOIN product_types t ON t.id = v.type_id"
                    " WHERE t.product_id = ?1 AND t.subcategory = ?2"
                    "  AND v.id NOT IN (8004, 8103, 8203) ORDER BY v.sort_order, v.id");
                q.bind_int(1, product).bind_text(2, type.at("subcategory").get<std::string>());
                json rows = json::array();
                while (q.step()) {
                    rows.push_back({q.column_int(0), q.column_text(1), q.column_int(2)});
                }
                return rows;
            });
            json shown = json::array();
            for (const json& v : type.at("variants")) {
                shown.push_back({v.at("externalId"), v.at("sourcingMode"), v.at("stock")});
            }
            EXPECT_EQ(shown, expected) << product;
        }
    }
    // The telegram/Fresh subcategory has exactly one pending grouping, and 8203 is its first
    // member.
    const json pending = shop.store().with([](store::Database& d) {
        return shop::list_pending_logical_variants(d, "telegram", "Fresh");
    });
    ASSERT_EQ(pending.at("items").size(), 1U);
    EXPECT_EQ(pending.at("items").at(0).at("members").at(0).at("externalId"), 8203);
}

}  // namespace
}  // namespace lumora::testing
