// Bindings of shop products to supplier items, the price rule, and what the
// storefront offers and sells for a bound product.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "product_console_fixture.hpp"
#include "shop/catalogue_products.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/orders.hpp"
#include "shop/product_pricing.hpp"

namespace lumora::testing {
namespace {

// cost, item_sell, sell and list are in cents, and markup and origin are ratios. An absent cost
// means the supplier item's own price is sold.
struct PriceCase {
    const char* name;
    std::optional<std::int64_t> cost;
    std::int64_t item_sell;
    double markup;
    double origin;
    std::int64_t sell;
    std::int64_t list;
};

void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class PriceRule : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceRule, SellsAndListsInWholeCents) {
    const PriceCase& c = GetParam();
    const shop::RulePrice price = shop::rule_price(c.cost, c.item_sell, c.markup, c.origin);
    EXPECT_EQ(price.sell_cents, c.sell);
    EXPECT_EQ(price.list_cents, c.list);
}

// Traced: 40 × 2 = 80 is below a dollar, so 100 is added to both prices, giving 180 and 40 × 3 +
// 100 = 220. 60 × 2 = 120 stays, with a list price of 180. 50 × 2 = 100 is not below a dollar. 10
// × 1.15 = 11.5 rounds to 12, plus 100 gives 112, and 10 × 1.05 = 10.5 gives 111. With no cost,
// 250 is sold as it is and listed at 250 × 1.5 = 375.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceRule,
    ::testing::Values(PriceCase{"BelowADollarGetsOneAdded", 40, 0, 2, 3, 180, 220},
                      PriceCase{"ADollarOrMoreIsKept", 60, 0, 2, 3, 120, 180},
                      PriceCase{"ExactlyADollarIsNotBelow", 50, 0, 2, 2, 100, 100},
                      PriceCase{"HalfACentRoundsUp", 10, 0, 1.15, 1.05, 112, 111},
                      PriceCase{"WithoutCostTheItemPriceIsSold", std::nullopt, 250, 2, 1.5, 250,
                                375}),
    [](const auto& info) { return std::string(info.param.name); });

class Bindings : public ProductConsoleTest {
protected:
    // Lists kShopProduct's bindings through the staff procedure, in the order the tests index.
    wire::Value bindings() {
        return staff_call("unifiedProducts.listProductBindings",
                          input_object({{"productId", wire::Value(kShopProduct)}}));
    }

    // d-5 is the storefront id of shop product 5, kShopProduct.
    wire::Value detail() {
        return shop_.call("unifiedProducts.baseProductDetail", wire::Value("d-5"));
    }

    // The detail's variants by external id.
    std::map<std::int64_t, wire::Value> offered() {
        // emplace keeps the first entry if two variants share an external id. Tests count offered
        // variants by the map's size.
        std::map<std::int64_t, wire::Value> variants;
        const wire::Value d = detail();
        for (const wire::Value& type : d.find("subcategories")->items()) {
            for (const wire::Value& v : type.find("variants")->items()) {
                variants.emplace(static_cast<std::int64_t>(v.find("externalId")->as_number()), v);
            }
        }
        return variants;
    }

    std::variant<shop::Offer, shop::OfferProblem> offer(std::int64_t item) {
        return db([&](store::Database& d) {
            // 6.7 matches the yuan-per-dollar rate named in the order test below.
            return shop::find_offer(d, kShopProduct, std::nullopt, item, 6.7);
        });
    }
};

// Each field is one input of addProductBinding, and absent optionals are sent as null.
struct BadBinding {
    const char* name;
    const char* category;
    std::optional<std::string> subcategory;
    std::optional<std::int64_t> variant;
    std::int64_t supplier;
    const char* code;
};

void PrintTo(const BadBinding& c, std::ostream* os) { *os << c.name; }

class BindingRefusals : public ProductConsoleTest,
                        public ::testing::WithParamInterface<BadBinding> {};

// A refused binding must also leave product_bindings empty, so nothing is half-written.
TEST_P(BindingRefusals, RefusesWhatDoesNotBelongTogether) {
    const BadBinding& c = GetParam();
    EXPECT_EQ(
        refusal(
            "unifiedProducts.addProductBinding",
            {{"productId", wire::Value(kShopProduct)},
             {"supplierId", wire::Value(c.supplier)},
             {"category", wire::Value(c.category)},
             {"subcategory", c.subcategory ? wire::Value(*c.subcategory) : wire::Value(nullptr)},
             {"logicalVariantId", c.variant ? wire::Value(*c.variant) : wire::Value(nullptr)}}),
        c.code);
    EXPECT_EQ(db([](store::Database& d) {
                  store::Statement q = d.prepare("SELECT COUNT(*) FROM product_bindings");
                  q.step();
                  return q.column_int(0);
              }),
              0);
}

// Checked against the fixture catalogue: games is an umbrella and needs a subcategory. Variant 3
// is Aged and variant 4 is a Steam variant, so neither fits instagram Fresh. A variant needs a
// subcategory, Steam belongs to games, myspace is no category and supplier 9 does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingRefusals,
    ::testing::Values(
        BadBinding{"UmbrellaWithoutSubcategory", "games", std::nullopt, std::nullopt, 1,
                   "BAD_REQUEST"},
        BadBinding{"VariantOfAnotherSubcategory", "instagram", "Fresh", 3, 1, "BAD_REQUEST"},
        BadBinding{"VariantOfAnotherPlatform", "instagram", "Fresh", 4, 1, "BAD_REQUEST"},
        BadBinding{"VariantWithoutSubcategory", "instagram", std::nullopt, 1, 1, "BAD_REQUEST"},
        BadBinding{"SubcategoryOfAnotherPlatform", "instagram", "Steam", std::nullopt, 1,
                   "BAD_REQUEST"},
        BadBinding{"UnknownPlatform", "myspace", std::nullopt, std::nullopt, 1, "BAD_REQUEST"},
        BadBinding{"UnknownSupplier", "instagram", "Fresh", std::nullopt, 9, "BAD_REQUEST"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three bindings: Fresh without a variant, Aged variant 3 from supplier 2, then a games Steam
// binding. The last is accepted ("" means success) yet leaves the platform as instagram.
TEST_F(Bindings, TheFirstSetsThePlatformAndRemovalPromotesTheNext) {
    const std::int64_t first = bind("Fresh", std::nullopt);
    const std::int64_t second = bind("Aged", 3, 2);
    EXPECT_EQ(
        refusal("unifiedProducts.addProductBinding", {{"productId", wire::Value(kShopProduct)},
                                                      {"supplierId", wire::Value(1)},
                                                      {"category", wire::Value("games")},
                                                      {"subcategory", wire::Value("Steam")}}),
        "");
    const wire::Value list = bindings();
    ASSERT_EQ(list.items().size(), 3U);
    // Only the first binding is primary.
    EXPECT_TRUE(list.items()[0].find("isPrimary")->as_bool());
    EXPECT_FALSE(list.items()[1].find("isPrimary")->as_bool());
    EXPECT_EQ(list.items()[1].find("variantExternalId")->as_number(), 811);
    EXPECT_EQ(list.items()[1].find("supplierName")->as_text(), "BuyAccs");
    EXPECT_EQ(list.items()[0].find("subcategoryLabelZh")->as_text(), "新号");
    // The platform came from the first binding and stays.
    const auto platform = [&] {
        return db([](store::Database& d) {
            store::Statement q = d.prepare("SELECT supplier_category FROM products WHERE id = 5");
            q.step();
            return q.column_text(0);
        });
    };
    EXPECT_EQ(platform(), "instagram");

    // Removing the primary makes the next binding, second, primary; removing the same id again
    // gives NOT_FOUND.
    staff_call("unifiedProducts.removeProductBinding", input_object({{"id", wire::Value(first)}}));
    const wire::Value after = bindings();
    ASSERT_EQ(after.items().size(), 2U);
    EXPECT_EQ(after.items()[0].find("id")->as_number(), second);
    EXPECT_TRUE(after.items()[0].find("isPrimary")->as_bool());
    EXPECT_EQ(refusal("unifiedProducts.removeProductBinding", {{"id", wire::Value(first)}}),
              "NOT_FOUND");
}

// Fresh is bound whole and Aged only to variant 3, so the detail offers three variants: 801, 803
// and 811.
TEST_F(Bindings, TheStorefrontOffersTheBoundVariantsAtTheRulePrices) {
    bind("Fresh", std::nullopt);
    bind("Aged", 3);
    const wire::Value d = detail();
    EXPECT_EQ(d.find("kind")->as_text(), "social");
    const auto& types = d.find("subcategories")->items();
    ASSERT_EQ(types.size(), 2U);
    EXPECT_EQ(types[0].find("subcategory")->as_text(), "Fresh");
    EXPECT_DOUBLE_EQ(types[0].find("cost")->as_number(), 0.40);
    // poolStock 5 is Fresh's 3 + 2 lines.
    EXPECT_EQ(types[0].find("poolStock")->as_number(), 5);

    std::map<std::int64_t, wire::Value> variants = offered();
    ASSERT_EQ(variants.size(), 3U);
    // Variant 1 costs 0.40: 0.80 is below a dollar.
    EXPECT_DOUBLE_EQ(variants.at(801).find("sellPrice")->as_number(), 1.80);
    EXPECT_DOUBLE_EQ(variants.at(801).find("originPrice")->as_number(), 2.20);
    EXPECT_EQ(variants.at(801).find("poolStock")->as_number(), 3);
    // Variant 2 costs its dearest member's 0.60 and is ordered from the
    // member that still has lines.
    EXPECT_DOUBLE_EQ(variants.at(803).find("sellPrice")->as_number(), 1.20);
    EXPECT_DOUBLE_EQ(variants.at(803).find("originPrice")->as_number(), 1.80);
    // 2 is the line count of 803, the member with lines; 802 has none.
    EXPECT_EQ(variants.at(803).find("maxOrderableQty")->as_number(), 2);
    // Without a cost the item's own price stands.
    EXPECT_DOUBLE_EQ(variants.at(811).find("sellPrice")->as_number(), 3.00);

    const wire::Value snapshot = shop_.call("unifiedProducts.baseProducts", wire::Value());
    // Only the entry for d-5 is checked. 1.20 and 3.00 are its cheapest and dearest variants, and
    // its total stock is 3 + 2 + 1 = 6.
    for (const wire::Value& item : snapshot.find("items")->items()) {
        if (item.find("id")->as_text() == "d-5") {
            EXPECT_DOUBLE_EQ(item.find("minPrice")->as_number(), 1.20);
            EXPECT_DOUBLE_EQ(item.find("maxPrice")->as_number(), 3.00);
            EXPECT_EQ(item.find("totalStock")->as_number(), 6);
        }
    }
}

TEST_F(Bindings, AVariantBindingOffersOnlyThatVariant) {
    // Binding Fresh to variant 1 keeps variant 2's items off the storefront.
    bind("Fresh", 1);
    std::map<std::int64_t, wire::Value> variants = offered();
    ASSERT_EQ(variants.size(), 1U);
    EXPECT_TRUE(variants.contains(801));
}

TEST_F(Bindings, OrdersChargeTheRulePriceAndOnlyForBoundItems) {
    bind("Fresh", 2);
    // 802 has no lines yet is accepted because it belongs to the bound variant 2, priced at 60 × 2
    // = 120 cents.
    const auto member = offer(802);
    const auto* accepted = std::get_if<shop::Offer>(&member);
    ASSERT_NE(accepted, nullptr) << "every member of a bound variant may be ordered";
    EXPECT_EQ(accepted->unit_usd_cents, 120);
    EXPECT_EQ(accepted->pool.product_id, kBaseProduct);
    // 801 is variant 1, 811 is Aged and 999 is no item at all, so each is refused as
    // UnknownVariant.
    for (const std::int64_t unbound : {801, 811, 999}) {
        const auto found = offer(unbound);
        ASSERT_TRUE(std::holds_alternative<shop::OfferProblem>(found)) << unbound;
        EXPECT_EQ(std::get<shop::OfferProblem>(found), shop::OfferProblem::UnknownVariant);
    }

    // The order names 803, the stocked member, and records the base product with 803 as its
    // variant.
    wire::Value request = wechat_request(kShopProduct, 2);
    request.set_member("variantExternalId", wire::Value(803));
    const std::string order_id = shop_.call("orders.create", request).find("order_id")->as_text();
    const shop::Order order =
        *db([&](store::Database& d) { return shop::find_order(d, order_id); });
    EXPECT_EQ(order.unit_fen, 804) << "$1.20 at 6.7 yuan per dollar";
    EXPECT_EQ(order.product_id, kBaseProduct);
    EXPECT_EQ(order.variant_id, 803);
}

TEST(DemoShopProducts, SellTheirBoundSupplierItems) {
    ShopHarness shop;
    ASSERT_GT(shop::seed_demo_catalogue(shop.store(), shop::demo_catalogue_json(), kT0), 0);
    // Finds an instagram product with exactly two bindings. If step finds none, the lambda gives
    // 0, which the next assertion fails on.
    const std::int64_t id = shop.store().with([](store::Database& d) {
        store::Statement q = d.prepare(
            "SELECT p.id FROM products p WHERE p.supplier_category = 'instagram'"
            " AND (SELECT COUNT(*) FROM product_bindings b WHERE b.product_id = p.id) = 2");
        return q.step() ? q.column_int(0) : 0;
    });
    ASSERT_GT(id, 0);
    // The storefront id is "d-" followed by the product id.
    const wire::Value detail =
        shop.call("unifiedProducts.baseProductDetail", wire::Value("d-" + std::to_string(id)));
    EXPECT_EQ(detail.find("kind")->as_text(), "social");
    const auto& types = detail.find("subcategories")->items();
    ASSERT_EQ(types.size(), 2U);
    EXPECT_EQ(types[0].find("subcategory")->as_text(), "Fresh");
    EXPECT_EQ(types[1].find("variants")->items().size(), 1U) << "one aged variant is bound";
    EXPECT_GT(types[0].find("stock")->as_number(), 0);
    // Item 8001 costs 60% of $0.38, kept as 22 cents: 22 × 1.8 = 39.6 rounds
    // to 40, below a dollar, so a dollar is added.
    EXPECT_DOUBLE_EQ(types[0].find("variants")->items()[0].find("sellPrice")->as_number(), 1.40);
}

}  // namespace
}  // namespace lumora::testing
