// What the storefront's catalogue reads: the snapshot, the platforms, single
// products, and the demo shop a --demo run starts with.
#include "shop/catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "rpc/error.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/orders.hpp"
#include "shop_fixture.hpp"
#include "store/settings.hpp"

namespace lumora::testing {
namespace {

// One key to parse, with nullopt in expected when the key must be refused.
struct KeyCase {
    std::string key;
    std::optional<shop::ProductKey> expected;
};

class CatalogueProductKeys : public ::testing::TestWithParam<KeyCase> {};

// The has_value comparison is an ASSERT, so expected-> is never dereferenced when one side is
// empty.
TEST_P(CatalogueProductKeys, ReadAsTheRoutesDo) {
    const std::optional<shop::ProductKey> parsed = shop::parse_product_key(GetParam().key);
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value()) << GetParam().key;
    if (parsed) {
        EXPECT_EQ(parsed->partner, GetParam().expected->partner);
        EXPECT_EQ(parsed->number, GetParam().expected->number);
    }
}

// "d-" or a bare number gives an own product (partner false), and "a-" gives a partner. After the
// prefix, spaces and a plus are skipped ("d- +7" → 7) and trailing junk is ignored ("d-12x" → 12).
// A bare key with a leading zero or a plus, "12.0", an unknown prefix, no digits, or a number too
// large to fit are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueProductKeys,
    ::testing::Values(
        KeyCase{"d-12", shop::ProductKey{false, 12}}, KeyCase{"12", shop::ProductKey{false, 12}},
        KeyCase{"d-12x", shop::ProductKey{false, 12}}, KeyCase{"d- +7", shop::ProductKey{false, 7}},
        KeyCase{"a-7", shop::ProductKey{true, 7}}, KeyCase{"012", std::nullopt},
        KeyCase{"+12", std::nullopt}, KeyCase{"12.0", std::nullopt}, KeyCase{"x-12", std::nullopt},
        KeyCase{"a-", std::nullopt}, KeyCase{"d-x1", std::nullopt},
        KeyCase{"d-99999999999999999999", std::nullopt}));

// Product 1 (¥13.40, 2 in stock, audit), product 2 (sold out), product 3
// (withdrawn), social product 4 ($0.50 and $2.00 variants), partner 9.
class CatalogueSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        shop_.store().with([](store::Database& db) {
            // price_fen 1340 is ¥13.40. audit=true makes this the only product review mode lists.
            add_product(db, {.id = 1, .price_fen = 1340, .audit = true});
            add_lines(db, {1, std::nullopt}, "one", 2);
            // Product 2 gets no lines, so it is listed with stock 0.
            add_product(db, {.id = 2, .title = "售罄商品", .category = "twitter"});
            // Product 3 is disabled but holds one line. That line must count nowhere.
            add_product(db, {.id = 3, .enabled = false});
            add_lines(db, {3, std::nullopt}, "off", 1);
            // Variant prices are in cents: 41 costs $0.50 and 42 costs $2.00. With 3 and 1 lines,
            // the product's total stock is 4.
            add_social(db, 4, "Fresh", 1, 1,
                       {{.id = 41, .sell_cents = 50}, {.id = 42, .sell_cents = 200}});
            add_lines(db, {4, 41}, "a", 3);
            add_lines(db, {4, 42}, "b", 1);
            // Partner listing 9 carries its own stock (40) and a price range of 180–350 cents,
            // which the snapshot shows as $1.80–$3.50.
            db.execute(
                "INSERT INTO partner_products (id, title, title_en, category, subcategory,"
                " total_stock, min_price_cents, max_price_cents, rating, reject_rate)"
                " VALUES (9, '市场老号', 'Market aged', 'facebook', 'Aged', 40, 180, 350, 4.7, "
                "1.3)");
        });
    }

    // The snapshot route takes a null argument.
    wire::Value snapshot() { return shop_.call("unifiedProducts.baseProducts", wire::Value()); }

    // Linear search by id. It throws instead of returning a reference to nothing, so a missing id
    // fails the test cleanly.
    static const wire::Value& item(const wire::Value& snapshot, const std::string& id) {
        for (const wire::Value& entry : snapshot.find("items")->items()) {
            if (entry.find("id")->as_text() == id) {
                return entry;
            }
        }
        throw std::runtime_error("no item " + id);
    }

    ShopHarness shop_;
};

// Own products come first in id order, then partner listings. Disabled product 3 is absent, and
// sold-out product 2 stays. With no rate setting stored, the rate is 6.7.
TEST_F(CatalogueSnapshot, ListsOwnProductsThenPartnerListings) {
    const wire::Value answer = snapshot();
    std::vector<std::string> ids;
    for (const wire::Value& entry : answer.find("items")->items()) {
        ids.push_back(entry.find("id")->as_text());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"d-1", "d-2", "d-4", "a-9"}));
    EXPECT_DOUBLE_EQ(answer.find("rate")->as_number(), 6.7);
    EXPECT_FALSE(answer.find("auditMode")->as_bool());
}

TEST_F(CatalogueSnapshot, PricesStandardProductsInDollarsAtTheRate) {
    const wire::Value answer = snapshot();
    const wire::Value& one = item(answer, "d-1");
    // Standard prices are stored in yuan and divided by the rate: 13.40 / 6.7 = $2.00. The test
    // multiplies back to avoid rounding the quotient.
    EXPECT_DOUBLE_EQ(one.find("minPrice")->as_number() * 6.7, 13.4);
    EXPECT_EQ(one.find("totalStock")->as_number(), 2);
    EXPECT_EQ(one.find("source")->as_text(), "domestic");
    EXPECT_EQ(one.find("subcategory")->as_text(), "Fresh");
    EXPECT_EQ(one.find("titleEn")->as_text(), "Test product");
    EXPECT_EQ(item(answer, "d-2").find("totalStock")->as_number(), 0);

    const wire::Value& social = item(answer, "d-4");
    // Social variants are already in cents, so $0.50 is not divided by the rate.
    EXPECT_DOUBLE_EQ(social.find("minPrice")->as_number(), 0.5);
    EXPECT_DOUBLE_EQ(social.find("maxPrice")->as_number(), 2.0);
    EXPECT_EQ(social.find("totalStock")->as_number(), 4);

    const wire::Value& partner = item(answer, "a-9");
    EXPECT_EQ(partner.find("source")->as_text(), "accs");
    EXPECT_DOUBLE_EQ(partner.find("rating")->as_number(), 4.7);
    EXPECT_DOUBLE_EQ(partner.find("maxPrice")->as_number(), 3.5);
}

TEST_F(CatalogueSnapshot, StockCountsOnlyLinesNoOrderHolds) {
    // Creating the order holds one of product 1's two lines, so the snapshot drops to 1.
    // Refreshing the order 60 minutes later is expected to release the hold and bring the count
    // back to 2.
    const std::string id =
        shop_.call("orders.create", wechat_request(1, 1)).find("order_id")->as_text();
    EXPECT_EQ(item(snapshot(), "d-1").find("totalStock")->as_number(), 1);
    shop_.store().with(
        [&](store::Database& db) { shop::refresh_order(db, id, kT0 + 60 * kMinute, {}); });
    EXPECT_EQ(item(snapshot(), "d-1").find("totalStock")->as_number(), 2);
}

struct RateCase {
    std::string stored;
    double rate;
};

class CatalogueRate : public CatalogueSnapshot, public ::testing::WithParamInterface<RateCase> {};

// The expected minPrice is recomputed from the same rate. For "7.25": 13.4 / 7.25 ≈ 1.848.
TEST_P(CatalogueRate, ComesFromTheSettingWhenItIsANumber) {
    shop_.store().with([](store::Database& db) {
        store::put_setting(db, "exchange_rate_usd_cny", GetParam().stored);
    });
    const wire::Value answer = snapshot();
    EXPECT_DOUBLE_EQ(answer.find("rate")->as_number(), GetParam().rate);
    EXPECT_DOUBLE_EQ(item(answer, "d-1").find("minPrice")->as_number(), 13.4 / GetParam().rate);
}

// Only a stored value that is wholly a positive, finite number is used. Text, a number with
// trailing junk, zero, negatives and "inf" all fall back to 6.7.
INSTANTIATE_TEST_SUITE_P(Table, CatalogueRate,
                         ::testing::Values(RateCase{"7.25", 7.25}, RateCase{"seven", 6.7},
                                           RateCase{"7.1abc", 6.7}, RateCase{"0", 6.7},
                                           RateCase{"-3", 6.7}, RateCase{"inf", 6.7}));

// With audit_mode "true", only products marked audit are listed. Products 2 and 4 and partner
// listing 9 all disappear.
TEST_F(CatalogueSnapshot, ReviewModeListsOnlyProductsMarkedForIt) {
    shop_.store().with([](store::Database& db) { store::put_setting(db, "audit_mode", "true"); });
    const wire::Value answer = snapshot();
    EXPECT_TRUE(answer.find("auditMode")->as_bool());
    ASSERT_EQ(answer.find("items")->items().size(), 1U);
    EXPECT_EQ(answer.find("items")->items()[0].find("id")->as_text(), "d-1");
}

// products.byId answers in yuan, not dollars, with num as the available stock.
TEST_F(CatalogueSnapshot, ProductByIdAnswersInYuan) {
    const wire::Value one = *shop_.call("products.byId", wire::Value(1)).find("item");
    EXPECT_EQ(one.find("title")->as_text(), "测试商品");
    EXPECT_EQ(one.find("pay_type")->as_text(), "自动发货");
    EXPECT_DOUBLE_EQ(one.find("price")->as_number(), 13.4);
    EXPECT_EQ(one.find("num")->as_number(), 2);

    // A withdrawn product still names its orders but offers nothing.
    const wire::Value off = *shop_.call("products.byId", wire::Value(3)).find("item");
    // Even though product 3 still holds a line, num is 0 because the product is withdrawn.
    EXPECT_EQ(off.find("num")->as_number(), 0);
    // A social product is named by its cheapest variant: $0.50 at 6.7.
    EXPECT_DOUBLE_EQ(
        shop_.call("products.byId", wire::Value(4)).find("item")->find("price")->as_number(), 3.35);
    // An unknown id gives a null item, not an error. A string id is the wrong type and throws
    // rpc::Error.
    EXPECT_TRUE(shop_.call("products.byId", wire::Value(404)).find("item")->is(wire::Kind::Null));
    EXPECT_THROW(shop_.call("products.byId", wire::Value("1")), rpc::Error);
}

// Detail accepts the same keys as parse_product_key, so bare "1" works. A standard product has no
// subcategories. Disabled, unknown or badly prefixed keys answer null rather than throwing.
TEST_F(CatalogueSnapshot, DetailTellsTheFormWhichKindItIs) {
    const auto detail = [&](const std::string& key) {
        return shop_.call("unifiedProducts.baseProductDetail", wire::Value(key));
    };
    EXPECT_EQ(detail("d-1").find("kind")->as_text(), "standard");
    EXPECT_EQ(detail("1").find("subcategories")->items().size(), 0U);
    EXPECT_EQ(detail("a-9").find("kind")->as_text(), "partner");
    for (const char* missing : {"d-3", "d-404", "a-1", "x-1"}) {
        EXPECT_TRUE(detail(missing).is(wire::Kind::Null)) << missing;
    }

    const wire::Value social = detail("d-4");
    EXPECT_EQ(social.find("kind")->as_text(), "social");
    // The first type carries the cheapest variant price (0.5) and the summed stock (3 + 1 = 4).
    const wire::Value& type = social.find("subcategories")->items().at(0);
    EXPECT_EQ(type.find("subcategory")->as_text(), "Fresh");
    EXPECT_DOUBLE_EQ(type.find("sellPrice")->as_number(), 0.5);
    EXPECT_EQ(type.find("stock")->as_number(), 4);
    // The second variant is 42. Its single line limits both its stock and maxOrderableQty to 1.
    const wire::Value& variant = type.find("variants")->items().at(1);
    EXPECT_EQ(variant.find("externalId")->as_number(), 42);
    EXPECT_EQ(variant.find("stock")->as_number(), 1);
    EXPECT_EQ(variant.find("maxOrderableQty")->as_number(), 1);
}

// This route takes an object with an id and answers partner listings together with the rate. Both
// an unknown partner key and the own-product key d-1 are NotFound here.
TEST_F(CatalogueSnapshot, PartnerListingsAnswerByTheirKey) {
    const wire::Value answer =
        shop_.call("unifiedProducts.byId", wire::Value::object({{"id", wire::Value("a-9")}}));
    EXPECT_EQ(answer.find("item")->find("totalStock")->as_number(), 40);
    EXPECT_DOUBLE_EQ(answer.find("rate")->as_number(), 6.7);
    for (const char* key : {"a-10", "d-1"}) {
        // ADD_FAILURE only runs if the call returns. An exception other than rpc::Error escapes
        // the loop and fails the test.
        try {
            shop_.call("unifiedProducts.byId", wire::Value::object({{"id", wire::Value(key)}}));
            ADD_FAILURE() << key;
        } catch (const rpc::Error& e) {
            EXPECT_EQ(e.code(), rpc::Code::NotFound);
        }
    }
}

// The demo shop as a --demo run seeds it.
class CatalogueDemo : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeding an empty store must report a positive count. SeedsOnlyAnEmptyStore relies on
        // this first seed.
        ASSERT_GT(shop::seed_demo_catalogue(shop_.store(), shop::demo_catalogue_json(), kT0), 0);
    }

    ShopHarness shop_;
};

TEST_F(CatalogueDemo, LooksLikeARealShop) {
    const wire::Value snapshot = shop_.call("unifiedProducts.baseProducts", wire::Value());
    std::set<std::string> platforms;
    const wire::Value categories = shop_.call("categories.publicList", wire::Value());
    for (const wire::Value& category : categories.items()) {
        platforms.insert(category.find("code")->as_text());
        EXPECT_FALSE(category.find("labelEn")->as_text().empty());
    }
    int standard = 0;
    int sold_out = 0;
    int partner = 0;
    for (const wire::Value& item : snapshot.find("items")->items()) {
        const std::string id = item.find("id")->as_text();
        // One internal category is kept out of the public list on purpose.
        const std::string category = item.find("category")->as_text();
        // A snapshot category must appear in the public list, with internal-test as the one
        // allowed exception.
        EXPECT_TRUE(platforms.contains(category) || category == "internal-test") << id;
        EXPECT_TRUE(item.find("titleEn")->is(wire::Kind::String)) << id;
        partner += id.starts_with("a-") ? 1 : 0;
        // Detail is fetched for every item, which also checks that every listed key resolves.
        const wire::Value detail = shop_.call("unifiedProducts.baseProductDetail", wire::Value(id));
        if (id.starts_with("d-") && detail.find("kind")->as_text() == "standard") {
            ++standard;
            EXPECT_FALSE(detail.find("descriptionMd")->as_text().empty()) << id;
        }
        // Stock of zero or less counts as sold out.
        sold_out += item.find("totalStock")->as_number() <= 0 ? 1 : 0;
    }
    // These are lower bounds, so growing the demo data does not break the test.
    EXPECT_GE(platforms.size(), 10U);
    EXPECT_GE(standard, 40);
    EXPECT_GE(sold_out, 3);
    EXPECT_GE(partner, 3);
}

TEST_F(CatalogueDemo, HasEveryCaseTheCategoryPagesShow) {
    std::set<std::string> public_codes;
    const wire::Value categories = shop_.call("categories.publicList", wire::Value());
    for (const wire::Value& category : categories.items()) {
        public_codes.insert(category.find("code")->as_text());
    }
    std::map<std::string, std::pair<int, int>> listed;  // category → (products, in stock)
    const wire::Value snapshot = shop_.call("unifiedProducts.baseProducts", wire::Value());
    for (const wire::Value& item : snapshot.find("items")->items()) {
        // operator[] creates a zeroed (products, in stock) pair the first time a category is seen.
        auto& [products, in_stock] = listed[item.find("category")->as_text()];
        ++products;
        in_stock += item.find("totalStock")->as_number() > 0 ? 1 : 0;
    }
    EXPECT_TRUE(public_codes.contains("snapchat"));
    EXPECT_FALSE(listed.contains("snapchat"));  // a category with nothing in it
    EXPECT_GE(listed["vk"].first, 2);           // a category sold out entirely
    EXPECT_EQ(listed["vk"].second, 0);
    // internal-test is kept out of the public list, yet it still has listed products.
    EXPECT_FALSE(public_codes.contains("internal-test"));
    EXPECT_GE(listed["internal-test"].first, 1);
}

// Variant 8301 is sourced directly, so up to its stock of 5 can be ordered. 8302 has more than 2
// in stock but is capped at 2 per order. Every variant must carry a logicalVariantId.
TEST_F(CatalogueDemo, OffersDirectLimitedAndGroupedVariants) {
    const wire::Value detail = shop_.call("unifiedProducts.baseProductDetail", wire::Value("d-83"));
    // Keyed by double because as_number returns one. The pointers stay valid because detail lives
    // until the test ends.
    std::map<double, const wire::Value*> variants;
    for (const wire::Value& type : detail.find("subcategories")->items()) {
        for (const wire::Value& variant : type.find("variants")->items()) {
            variants[variant.find("externalId")->as_number()] = &variant;
            EXPECT_NE(variant.find("logicalVariantId"), nullptr);
        }
    }
    ASSERT_TRUE(variants.contains(8301) && variants.contains(8302));
    EXPECT_EQ(variants[8301]->find("sourcingMode")->as_text(), "direct");
    EXPECT_EQ(variants[8301]->find("stock")->as_number(), 5);
    EXPECT_EQ(variants[8301]->find("maxOrderableQty")->as_number(), 5);
    EXPECT_EQ(variants[8302]->find("maxOrderableQty")->as_number(), 2);
    EXPECT_GT(variants[8302]->find("stock")->as_number(), 2);
}

TEST_F(CatalogueDemo, GroupsCountTheirProducts) {
    // The first group must be telegram, and its first subcategory must be Fresh, with both
    // counting products.
    const wire::Value groups = shop_.call("unifiedProducts.categories", wire::Value());
    const wire::Value& telegram = groups.items().at(0);
    EXPECT_EQ(telegram.find("platform")->as_text(), "telegram");
    EXPECT_GT(telegram.find("productCount")->as_number(), 0);
    const wire::Value& fresh = telegram.find("subcategories")->items().at(0);
    EXPECT_EQ(fresh.find("subcategory")->as_text(), "Fresh");
    EXPECT_EQ(fresh.find("labelZh")->as_text(), "新号");
    EXPECT_GT(fresh.find("productCount")->as_number(), 0);
}

TEST_F(CatalogueDemo, RecentPurchasesShowMaskedBuyers) {
    const wire::Value recent = shop_.call("orders.recent", wire::Value(5));
    // Each buyer email must contain "***@". The first entry's exact masked form is also checked,
    // and a limit of 51 is refused.
    ASSERT_EQ(recent.items().size(), 5U);
    for (const wire::Value& purchase : recent.items()) {
        const std::string email = purchase.find("email")->as_text();
        EXPECT_NE(email.find("***@"), std::string::npos) << email;
        EXPECT_FALSE(purchase.find("product")->find("title")->as_text().empty());
    }
    EXPECT_EQ(recent.items()[0].find("email")->as_text(), "zh***@qq.com");
    EXPECT_THROW(shop_.call("orders.recent", wire::Value(51)), rpc::Error);
}

TEST_F(CatalogueDemo, SeedsOnlyAnEmptyStore) {
    // A second seed on a store that already has data reports 0. An empty JSON array throws
    // invalid_argument even though the store is already seeded.
    EXPECT_EQ(shop::seed_demo_catalogue(shop_.store(), shop::demo_catalogue_json(), kT0), 0);
    EXPECT_THROW(shop::seed_demo_catalogue(shop_.store(), "[]", kT0), std::invalid_argument);
}

TEST_F(CatalogueDemo, SomeProductsDeliverThroughProcessing) {
    int manual = 0;
    shop_.store().with([&](store::Database& db) {
        // Read straight from the products table, since the snapshot does not expose the delivery
        // mode.
        store::Statement q = db.prepare("SELECT COUNT(*) FROM products WHERE delivery = 'manual'");
        q.step();
        manual = static_cast<int>(q.column_int(0));
    });
    EXPECT_GE(manual, 1);
}

}  // namespace
}  // namespace lumora::testing
