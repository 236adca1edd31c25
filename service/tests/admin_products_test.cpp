// The console's shop products and product list: staff only, saving from
// the editor (validated, titles unique even under racing saves), listing
// order, the unified list and supplier assignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "product_console_fixture.hpp"

namespace lumora::testing {
namespace {

class ShopProducts : public ProductConsoleTest {
protected:
    // Builds a complete editor save that fills every field the create call takes. Each test then
    // overwrites one member to probe a single rule. The empty pay_type comes back in the list as
    // "自动发货", and the keywords text keeps its line break and indentation exactly as sent.
    static wire::Value product(const std::string& title) {
        return input_object(
            {{"title", wire::Value(title)},
             {"title_en", wire::Value(nullptr)},
             {"num", wire::Value(0)},
             {"price", wire::Value(12.5)},
             {"origin_price", wire::Value(19.9)},
             {"image", wire::Value("https://example.com/p.png")},
             {"pay_type", wire::Value("")},
             {"content", wire::Value("说明")},
             {"content_en", wire::Value(nullptr)},
             {"content_segments", wire::Value(R"([{"id":"s1","zh":"说明","en":""}])")},
             {"kami", wire::Value("[]")},
             {"keywords", wire::Value("[\n  \"电报\"\n]")}});
    }

    // Collects titles from products.listForAdmin in the order the list returns them, which is the
    // order reorderProducts rewrites. The fixture already holds one shop product, "IG 货源商品", so an
    // untouched store lists exactly one title.
    std::vector<std::string> listed_titles() {
        std::vector<std::string> titles;
        const wire::Value answer = staff_call("products.listForAdmin", wire::Value());
        for (const wire::Value& item : answer.find("items")->items()) {
            titles.push_back(item.find("title")->as_text());
        }
        return titles;
    }
};

TEST_F(ShopProducts, CreatesListsAndUpdates) {
    const wire::Value created = staff_call("products.create", product("新商品"));
    const double id = created.find("id")->as_number();
    const wire::Value list = staff_call("products.listForAdmin", wire::Value());
    // The list carries a conversion rate beside its items. It is the same 6.7 that the sales
    // figures use to turn fen into dollars.
    EXPECT_DOUBLE_EQ(list.find("rate")->as_number(), 6.7);
    // A newly created product is listed last, after the fixture's product.
    const wire::Value& item = list.find("items")->items().back();
    EXPECT_EQ(item.find("id")->as_number(), id);
    EXPECT_DOUBLE_EQ(item.find("price")->as_number(), 12.5);
    EXPECT_DOUBLE_EQ(item.find("origin_price")->as_number(), 19.9);
    EXPECT_EQ(item.find("pay_type")->as_text(), "自动发货");
    EXPECT_EQ(item.find("keywords")->as_text(), "[\n  \"电报\"\n]");
    // A null English title stays null rather than turning into empty text.
    EXPECT_TRUE(item.find("title_en")->is(wire::Kind::Null));

    // Saving through products.create with an id updates that product in place and answers with the
    // same id instead of adding a new product.
    wire::Value update = product("改名商品");
    update.set_member("id", wire::Value(id));
    EXPECT_EQ(staff_call("products.create", update).find("id")->as_number(), id);
    // The list still holds two products, and the second now carries the new title.
    EXPECT_EQ(listed_titles(), (std::vector<std::string>{"IG 货源商品", "改名商品"}));
    // Saving a product under its own title is no conflict; under another's is.
    EXPECT_EQ(staff_refusal("products.create", update), "");
    update.set_member("title", wire::Value("IG 货源商品"));
    EXPECT_EQ(staff_refusal("products.create", update), "CONFLICT");
    // An id that matches no product is refused as NOT_FOUND rather than being taken as a request
    // to create one.
    update.set_member("id", wire::Value(999));
    update.set_member("title", wire::Value("无此商品"));
    EXPECT_EQ(staff_refusal("products.create", update), "NOT_FOUND");
}

// Describes one refused field: name labels the generated test, field is the input member to
// overwrite, and value is the bad value put there.
struct BadField {
    const char* name;
    const char* field;
    wire::Value value;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const BadField& c, std::ostream* os) { *os << c.name; }

class ShopProductValidation : public ShopProducts,
                              public ::testing::WithParamInterface<BadField> {};

TEST_P(ShopProductValidation, RefusesAndWritesNothing) {
    wire::Value input = product("校验商品");
    input.set_member(GetParam().field, GetParam().value);
    EXPECT_EQ(staff_refusal("products.create", input), "BAD_REQUEST");
    // Only the fixture's product remains, so a refused save writes nothing at all.
    EXPECT_EQ(listed_titles().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShopProductValidation,
    ::testing::Values(
        BadField{"BlankTitle", "title", wire::Value("   ")},
        BadField{"LongTitle", "title", wire::Value(std::string(201, 'x'))},
        BadField{"ZeroPrice", "price", wire::Value(0)},
        BadField{"ThreeDecimals", "price", wire::Value(1.234)},
        BadField{"PriceAsText", "price", wire::Value("12")},
        BadField{"NegativeOriginPrice", "origin_price", wire::Value(-1)},
        BadField{"BlankImage", "image", wire::Value(" ")},
        BadField{"ScriptImage", "image", wire::Value("javascript:alert(1)")},
        BadField{"MissingUpload", "image",
                 wire::Value("/api/support/files/0123456789abcdefghijklmnopqrstuv.png")},
        BadField{"KeywordsNotArray", "keywords", wire::Value(R"({"a":"b"})")},
        BadField{"KeywordsNotStrings", "keywords", wire::Value("[1, 2]")},
        BadField{"SegmentWithoutTexts", "content_segments", wire::Value(R"([{"id":"a"}])")}),
    [](const auto& info) { return std::string(info.param.name); });

// Eight threads save the same new title at once. The uniqueness of titles must hold under
// concurrent saves, not only between saves made one after another.
TEST_F(ShopProducts, RacingSavesOfOneTitleMakeOneProduct) {
    constexpr int kRacers = 8;
    std::atomic<int> created{0};
    std::atomic<int> conflicts{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < kRacers; ++i) {
        // The counters are shared by reference with every thread, which is why they are atomic.
        racers.emplace_back([&] {
            const std::string outcome = staff_refusal("products.create", product("抢购商品"));
            // staff_refusal answers empty text when the call succeeded.
            if (outcome.empty()) {
                ++created;
            } else if (outcome == "CONFLICT") {
                ++conflicts;
            }
        });
    }
    // Every thread must finish before the counters are read.
    for (std::thread& racer : racers) {
        racer.join();
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(conflicts, kRacers - 1);
    const std::vector<std::string> titles = listed_titles();
    // The store ends up with a single product under the title, not one per thread that saw
    // success.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "抢购商品"), 1);
}

TEST_F(ShopProducts, ReorderRewritesTheListingOrderOrNothing) {
    const double a = staff_call("products.create", product("甲")).find("id")->as_number();
    const double b = staff_call("products.create", product("乙")).find("id")->as_number();
    // Sends an ordered list of numeric ids, as returned by products.create.
    const auto reorder = [&](std::vector<wire::Value> ids) {
        return staff_refusal("unifiedProducts.reorderProducts",
                             input_object({{"ids", wire::Value::array(std::move(ids))}}));
    };
    // The request gives the whole listing order: b first, then the fixture's product, then a.
    EXPECT_EQ(reorder({wire::Value(b), wire::Value(kShopProduct), wire::Value(a)}), "");
    EXPECT_EQ(listed_titles(), (std::vector<std::string>{"乙", "IG 货源商品", "甲"}));
    // The base product is not a shop product, 999 is nothing: refused whole.
    EXPECT_EQ(reorder({wire::Value(a), wire::Value(b), wire::Value(999)}), "NOT_FOUND");
    EXPECT_EQ(reorder({wire::Value(a), wire::Value(kBaseProduct)}), "NOT_FOUND");
    // A repeated id is refused as a malformed request rather than as NOT_FOUND.
    EXPECT_EQ(reorder({wire::Value(a), wire::Value(a)}), "BAD_REQUEST");
    // After three refusals the order is still the one set first, so a refused reorder leaves the
    // order untouched even when its leading ids are valid.
    EXPECT_EQ(listed_titles(), (std::vector<std::string>{"乙", "IG 货源商品", "甲"}));
}

// Shop products 5 and 6, partner listings 7 to 9, and the base product
// (not listed).
class UnifiedList : public ProductConsoleTest {
protected:
    // Adds shop product 6 with supplier 2 next to the fixture's shop product 5. It also adds
    // partner listings 7 to 9: their prices are kept in cents, and listing 9 has no stock.
    UnifiedList() {
        db([](store::Database& d) {
            d.execute_script(
                "INSERT INTO products (id, title, category, supplier_id, created_at)"
                " VALUES (6, 'Telegram 会员', 'telegram', 2, 0);"
                "INSERT INTO partner_products (id, title, category, min_price_cents, total_stock,"
                " supplier_id) VALUES (7, 'Facebook 老号', 'facebook', 180, 40, NULL),"
                " (8, 'Instagram 老号', 'instagram', 250, 9, 1),"
                " (9, 'Instagram 新号', 'instagram', 90, 0, NULL)");
        });
    }

    // Makes one call of unifiedProducts.listForAdmin with the given members as its input.
    wire::Value page(std::vector<std::pair<std::string, wire::Value>> in) {
        return staff_call("unifiedProducts.listForAdmin", input_object(std::move(in)));
    }

    // Returns the ids of one page as text. Shop products appear as "d-" followed by their id, and
    // partner listings as "a-" followed by theirs.
    std::vector<std::string> ids(std::vector<std::pair<std::string, wire::Value>> in) {
        std::vector<std::string> found;
        const wire::Value answer = page(std::move(in));
        for (const wire::Value& item : answer.find("items")->items()) {
            found.push_back(item.find("id")->as_text());
        }
        return found;
    }

    using Ids = std::vector<std::string>;
};

TEST_F(UnifiedList, FiltersBySourceCategorySupplierAndSearch) {
    // With "all", the two shop products come first, followed by the three listings.
    EXPECT_EQ(ids({{"source", wire::Value("all")}}), (Ids{"d-5", "d-6", "a-7", "a-8", "a-9"}));
    EXPECT_EQ(ids({{"source", wire::Value("domestic")}}), (Ids{"d-5", "d-6"}));
    EXPECT_EQ(ids({{"source", wire::Value("accs")}, {"category", wire::Value("instagram")}}),
              (Ids{"a-8", "a-9"}));
    // "none" selects the rows without a supplier: shop product 5 and listings 7 and 9.
    EXPECT_EQ(ids({{"source", wire::Value("all")}, {"supplierId", wire::Value("none")}}),
              (Ids{"d-5", "a-7", "a-9"}));
    EXPECT_EQ(ids({{"source", wire::Value("all")}, {"supplierId", wire::Value(2)}}), (Ids{"d-6"}));
    // Both matching titles end in "老号", so the padded search text must be trimmed before matching.
    // Listing 9's title lacks the word and is left out.
    EXPECT_EQ(ids({{"source", wire::Value("all")}, {"search", wire::Value(" 老号 ")}}),
              (Ids{"a-7", "a-8"}));
    // The sources used here are all, domestic and accs; "partner" is refused.
    EXPECT_EQ(staff_refusal("unifiedProducts.listForAdmin",
                            input_object({{"source", wire::Value("partner")}})),
              "BAD_REQUEST");

    const wire::Value accs = page({{"source", wire::Value("accs")}, {"limit", wire::Value(1)}});
    const wire::Value& row = accs.find("items")->items().at(0);
    // min_price_cents 180 is shown as 1.80, and total_stock 40 is shown as stock.
    EXPECT_DOUBLE_EQ(row.find("price")->as_number(), 1.80);
    EXPECT_EQ(row.find("stock")->as_number(), 40);
    EXPECT_TRUE(row.find("supplierId")->is(wire::Kind::Null));
}

TEST_F(UnifiedList, PagesFollowTheCursorAndOnlyTheFirstCarriesTheTotal) {
    const wire::Value first = page({{"source", wire::Value("all")}, {"limit", wire::Value(2)}});
    // total counts all five rows across every page, not just the two on this page.
    EXPECT_EQ(first.find("total")->as_number(), 5);
    EXPECT_DOUBLE_EQ(first.find("rate")->as_number(), 6.7);
    Ids seen;
    wire::Value current = first;
    // Follows nextCursor until it is null. With limit 2 that takes three pages: [d-5, d-6], [a-7,
    // a-8] and [a-9].
    while (true) {
        for (const wire::Value& item : current.find("items")->items()) {
            seen.push_back(item.find("id")->as_text());
        }
        const wire::Value* next = current.find("nextCursor");
        if (next->is(wire::Kind::Null)) {
            break;
        }
        current =
            page({{"source", wire::Value("all")}, {"limit", wire::Value(2)}, {"cursor", *next}});
        // Later pages have no total member at all, so find returns null.
        EXPECT_EQ(current.find("total"), nullptr);
    }
    EXPECT_EQ(seen, (Ids{"d-5", "d-6", "a-7", "a-8", "a-9"}));
    const wire::Value& shop = first.find("items")->items().at(0);
    // A shop product with no ratio set reports markupRatio 2 and has no bindings.
    EXPECT_DOUBLE_EQ(shop.find("markupRatio")->as_number(), 2);
    EXPECT_EQ(shop.find("bindingCount")->as_number(), 0);
}

TEST_F(UnifiedList, AssignsSuppliersOneByOneAndByCategory) {
    // Sets one row's supplier by its prefixed id and answers the refusal code, which is empty on
    // success.
    const auto set = [&](const char* id, wire::Value supplier) {
        return staff_refusal("unifiedProducts.setSupplier",
                             input_object({{"id", wire::Value(id)}, {"supplierId", supplier}}));
    };
    EXPECT_EQ(set("a-7", wire::Value(2)), "");
    // Passing null clears the supplier, so d-6 drops out of the supplier-2 filter that follows.
    EXPECT_EQ(set("d-6", wire::Value(nullptr)), "");
    EXPECT_EQ(ids({{"source", wire::Value("all")}, {"supplierId", wire::Value(2)}}), (Ids{"a-7"}));
    // Supplier 9 is refused as a bad request, not as NOT_FOUND.
    EXPECT_EQ(set("a-7", wire::Value(9)), "BAD_REQUEST");
    EXPECT_EQ(set("d-999", wire::Value(1)), "NOT_FOUND");
    EXPECT_EQ(set("d-80", wire::Value(1)), "NOT_FOUND") << "a base product is no shop product";

    // In the same call, shop products also take an intro override and two price ratios, which the
    // domestic list then reports back.
    staff_call("unifiedProducts.setSupplier", input_object({{"id", wire::Value("d-5")},
                                                            {"supplierId", wire::Value(1)},
                                                            {"introOverride", wire::Value("kami")},
                                                            {"markupRatio", wire::Value(2.5)},
                                                            {"originRatio", wire::Value(3.2)}}));
    const wire::Value shop = page({{"source", wire::Value("domestic")}}).find("items")->items()[0];
    EXPECT_DOUBLE_EQ(shop.find("markupRatio")->as_number(), 2.5);
    EXPECT_DOUBLE_EQ(shop.find("originRatio")->as_number(), 3.2);
    EXPECT_EQ(shop.find("introOverride")->as_text(), "kami");
    // Sending originRatio 0.5 with supplier 1 is refused.
    EXPECT_EQ(staff_refusal("unifiedProducts.setSupplier",
                            input_object({{"id", wire::Value("d-5")},
                                          {"supplierId", wire::Value(1)},
                                          {"originRatio", wire::Value(0.5)}})),
              "BAD_REQUEST");

    // Sets the supplier of every row in the category and answers the count that the call reports.
    const auto bulk = [&](wire::Value supplier) {
        return staff_call(
                   "unifiedProducts.setSupplierByCategory",
                   input_object({{"category", wire::Value("instagram")}, {"supplierId", supplier}}))
            .find("count")
            ->as_number();
    };
    // Only listings 8 and 9 are in instagram. Listing 7 is facebook and keeps supplier 2 from the
    // single assignment above, which is why all three show up under supplier 2.
    EXPECT_EQ(bulk(wire::Value(2)), 2);
    EXPECT_EQ(ids({{"source", wire::Value("accs")}, {"supplierId", wire::Value(2)}}),
              (Ids{"a-7", "a-8", "a-9"}));
    // Clearing by category touches the same two rows and leaves listing 7 on supplier 2.
    EXPECT_EQ(bulk(wire::Value(nullptr)), 2);
    EXPECT_EQ(ids({{"source", wire::Value("accs")}, {"supplierId", wire::Value("none")}}),
              (Ids{"a-8", "a-9"}));
}

}  // namespace
}  // namespace lumora::testing
