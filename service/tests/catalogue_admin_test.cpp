// The catalogue panel's plain procedures: the list, upserts, order,
// supplier links, rules, overrides and direct-mode settings, and what the
// storefront shows after each.
#include <gtest/gtest.h>

#include <string>

#include "catalogue_admin_fixture.hpp"
#include "rpc/error.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/orders_request.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;
using wire::Value;

class CatalogueAdmin : public CatalogueAdminTest {
protected:
    // Calls categories.listAdmin with an empty input and returns the result as JSON.
    json admin_list() { return wire::to_json(call("categories.listAdmin", {})); }

    // Searches the product detail's subcategories for the one whose code equals sub. It returns
    // JSON null when none matches, which tests use to show a type is hidden.
    json type_of(std::int64_t product, const std::string& sub) {
        const json all = detail(product);
        for (const json& type : all["subcategories"]) {
            if (type["subcategory"] == sub) {
                return type;
            }
        }
        return nullptr;
    }

    // The refusal's message of an order for `num` of the item, "" when it
    // would be accepted.
    std::string order_problem(std::int64_t product, std::int64_t item, std::int64_t num) {
        shop::OrderRequest request;
        request.product_id = product;
        request.variant_id = item;
        request.num = num;
        try {
            db([&](store::Database& d) { return shop::orderable_offer(d, request, 6.7); });
        } catch (const rpc::Error& e) {
            return e.what();
        }
        return "";
    }
};

// The second telegram subcategory (Aged) lists links 2 and 3 in id order. A subcategory's icon is
// null because the seed sets none.
TEST_F(CatalogueAdmin, ListsCategoriesWithSubcategoriesAndLinksInOrder) {
    const json list = admin_list();
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0]["code"], "telegram");
    EXPECT_EQ(list[0]["label_ja"], "テレグラム");
    EXPECT_EQ(list[0]["subcategories"][1]["supplier_links"],
              json::parse(R"([{"id":2,"supplier_id":2,"external_cat_id":"19:2","enabled":true},
                              {"id":3,"supplier_id":1,"external_cat_id":"tg-aged","enabled":true}])"));
    EXPECT_EQ(list[0]["subcategories"][0]["icon"], nullptr);
    EXPECT_EQ(wire::to_json(call("suppliers.list", {})),
              json::parse(R"([{"id":1,"name":"AccsMarket","code":"accsmarket"},
                              {"id":2,"name":"BuyAccs","code":"buyaccs"}])"));
}

// The new id order puts games first. Reordering instagram's subcategories also changes the order
// of base product 80's storefront types. A list with a duplicate (games twice) that also leaves
// telegram out is refused.
TEST_F(CatalogueAdmin, ReorderingShowsInTheListAndTheStorefrontTypes) {
    call("categories.reorderCategories",
         {{"ids", Value::array({Value(kGames), Value(kTelegram), Value(kInstagram)})}});
    EXPECT_EQ(admin_list()[0]["code"], "games");
    call("categories.reorderSubcategories",
         {{"categoryId", Value(kInstagram)},
          {"ids", Value::array({Value(kIgAged), Value(kIgFresh)})}});
    EXPECT_EQ(detail(kIgBase)["subcategories"][0]["subcategory"], "Aged");
    // A list that leaves one out, or names one twice, is refused.
    EXPECT_EQ(refusal("categories.reorderCategories",
                      {{"ids", Value::array({Value(kGames), Value(kGames), Value(kInstagram)})}}),
              "BAD_REQUEST");
}

// Fields missing from an upsert are kept: label_ja after the category upsert and label_ko after
// the subcategory one, while the labels that were sent change. Setting enabled false on telegram
// removes it from unifiedProducts.categories.
TEST_F(CatalogueAdmin, AnUpsertWithoutJapaneseAndKoreanKeepsThem) {
    const std::vector<std::pair<std::string, Value>> quick{
        {"id", Value(kTelegram)}, {"code", Value("telegram")}, {"labelZh", Value("电报 TG")},
        {"labelEn", Value("TG")}, {"icon", Value("telegram")}, {"sortOrder", Value(1)},
        {"enabled", Value(false)}};
    EXPECT_EQ(wire::to_json(call("categories.upsertCategory", quick))["id"], kTelegram);
    EXPECT_EQ(admin_list()[0]["label_ja"], "テレグラム");
    call("categories.upsertSubcategory", {{"id", Value(kTgFresh)},
                                          {"categoryId", Value(kTelegram)},
                                          {"code", Value("Fresh")},
                                          {"labelZh", Value("全新")},
                                          {"labelEn", Value("Brand new")},
                                          {"enabled", Value(true)}});
    const json fresh = admin_list()[0]["subcategories"][0];
    EXPECT_EQ(fresh["label_ko"], "신규");
    EXPECT_EQ(fresh["label_zh"], "全新");
    // The disabled platform leaves the storefront's lists.
    const json groups = wire::to_json(shop_.call("unifiedProducts.categories", Value()));
    for (const json& group : groups) {
        EXPECT_NE(group["platform"], "telegram");
    }
}

// Changing the code from Aged to Old carries the telegram Aged rule along, so minOrderQty stays 2.
// The new code also reaches product 2 and logical variant 901, which had stored the old code.
TEST_F(CatalogueAdmin, RenamingASubcategoryShowsOnTheStorefrontAndMovesItsCodes) {
    call("categories.upsertSubcategory", {{"id", Value(kTgAged)},
                                          {"categoryId", Value(kTelegram)},
                                          {"code", Value("Old")},
                                          {"labelZh", Value("老账号")},
                                          {"labelEn", Value("Old")},
                                          {"labelJa", Value("")}});
    const json type = type_of(kTgBase, "Old");
    EXPECT_EQ(type["labelZh"], "老账号");
    EXPECT_EQ(type["minOrderQty"], 2);
    EXPECT_EQ(text("SELECT subcategory FROM products WHERE id = 2"), "Old");
    EXPECT_EQ(text("SELECT subcategory FROM logical_variants WHERE id = 901"), "Old");
}

struct BadCode {
    const char* name;
    const char* code;
    const char* error;
};

class CategoryCodes : public CatalogueAdmin, public ::testing::WithParamInterface<BadCode> {};

// No id is given, so each case tries to create a category with the bad code and expects the named
// error.
TEST_P(CategoryCodes, AreRefused) {
    EXPECT_EQ(refusal("categories.upsertCategory", {{"code", Value(GetParam().code)},
                                                    {"labelZh", Value("x")},
                                                    {"labelEn", Value("x")}}),
              GetParam().error);
}

// " telegram " trims to the existing code, so it gives CONFLICT rather than BAD_REQUEST: trimming
// happens before the uniqueness check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryCodes,
    ::testing::Values(BadCode{"UpperCase", "Telegram", "BAD_REQUEST"},
                      BadCode{"InnerSpace", "tele gram", "BAD_REQUEST"},
                      BadCode{"Blank", "   ", "BAD_REQUEST"},
                      BadCode{"TooLong",
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                              "BAD_REQUEST"},
                      BadCode{"Taken", " telegram ", "CONFLICT"}),
    [](const auto& info) { return std::string(info.param.name); });

// " discord " is stored trimmed. out["id"].dump() turns the returned id into SQL text. Id 77 does
// not exist, either as a category to remove or as a parent for a new subcategory.
TEST_F(CatalogueAdmin, ACreatedCategoryIsTrimmedAndUnknownIdsAreNotFound) {
    const json out =
        wire::to_json(call("categories.upsertCategory", {{"code", Value(" discord ")},
                                                         {"labelZh", Value("discord")},
                                                         {"labelEn", Value("discord")},
                                                         {"icon", Value("user-circle")},
                                                         {"sortOrder", Value(4)},
                                                         {"enabled", Value(true)}}));
    EXPECT_EQ(text("SELECT code FROM categories WHERE id = " + out["id"].dump()), "discord");
    EXPECT_EQ(staff_refusal("categories.removeCategory", Value(77)), "NOT_FOUND");
    EXPECT_EQ(refusal("categories.upsertSubcategory", {{"categoryId", Value(77)},
                                                       {"code", Value("X")},
                                                       {"labelZh", Value("x")},
                                                       {"labelEn", Value("x")}}),
              "NOT_FOUND");
}

// There is one link per (subcategory, supplier). The call for supplier 2 updates link 1 in place,
// trimming " 70 " and disabling it. The call for supplier 1 adds a new link, whose empty
// externalCatId reads back as null. Removing link 1 twice gives NOT_FOUND the second time, and
// supplier 9 is unknown.
TEST_F(CatalogueAdmin, SupplierLinksAreUpsertedPerSupplierAndRemoved) {
    call("categories.setSupplierLink", {{"subcategoryId", Value(kTgFresh)},
                                        {"supplierId", Value(2)},
                                        {"externalCatId", Value(" 70 ")},
                                        {"enabled", Value(false)}});
    call("categories.setSupplierLink", {{"subcategoryId", Value(kTgFresh)},
                                        {"supplierId", Value(1)},
                                        {"externalCatId", Value("")},
                                        {"enabled", Value(true)}});
    json links = admin_list()[0]["subcategories"][0]["supplier_links"];
    ASSERT_EQ(links.size(), 2U);
    EXPECT_EQ(links[0],
              json::parse(R"({"id":1,"supplier_id":2,"external_cat_id":"70","enabled":false})"));
    EXPECT_EQ(links[1]["external_cat_id"], nullptr);
    staff_call("categories.removeSupplierLink", Value(1));
    links = admin_list()[0]["subcategories"][0]["supplier_links"];
    EXPECT_EQ(links.size(), 1U);
    EXPECT_EQ(staff_refusal("categories.removeSupplierLink", Value(1)), "NOT_FOUND");
    EXPECT_EQ(refusal("categories.setSupplierLink",
                      {{"subcategoryId", Value(kTgFresh)}, {"supplierId", Value(9)}}),
              "NOT_FOUND");
}

// With min 3 and step 2, a quantity of 2 is below the minimum. A quantity of 4 is refused even
// though it is a multiple of 2, while 3 is accepted, so steps count up from the minimum. Min 1
// with step 1 accepts 2 again. Min 0 is refused, and an unknown subcategory code is NOT_FOUND.
TEST_F(CatalogueAdmin, AMinimumOrderRuleReachesTheStorefrontAndTheOrder) {
    call("settings.setMinOrderRule", {{"category", Value("instagram")},
                                      {"subcategory", Value("Fresh")},
                                      {"min", Value(3)},
                                      {"step", Value(2)}});
    EXPECT_EQ(wire::to_json(call("settings.getMinOrderRules", {})),
              json::parse(
                  R"({"instagram:Fresh":{"min":3,"step":2},"telegram:Aged":{"min":2,"step":2}})"));
    const json type = type_of(kIgBase, "Fresh");
    EXPECT_EQ(type["minOrderQty"], 3);
    EXPECT_EQ(type["orderStep"], 2);
    EXPECT_NE(order_problem(kIgBase, 301, 2), "");
    EXPECT_NE(order_problem(kIgBase, 301, 4), "");
    EXPECT_EQ(order_problem(kIgBase, 301, 3), "");
    // Both 1 lifts the rule.
    call("settings.setMinOrderRule", {{"category", Value("instagram")},
                                      {"subcategory", Value("Fresh")},
                                      {"min", Value(1)},
                                      {"step", Value(1)}});
    EXPECT_EQ(order_problem(kIgBase, 301, 2), "");
    EXPECT_EQ(refusal("settings.setMinOrderRule", {{"category", Value("instagram")},
                                                   {"subcategory", Value("Fresh")},
                                                   {"min", Value(0)},
                                                   {"step", Value(1)}}),
              "BAD_REQUEST");
    EXPECT_EQ(refusal("settings.setMinOrderRule", {{"category", Value("instagram")},
                                                   {"subcategory", Value("Nope")},
                                                   {"min", Value(2)},
                                                   {"step", Value(1)}}),
              "NOT_FOUND");
}

// The disabled subcategory's type is missing from the detail, and ordering its item 302 is refused
// with a fixed message.
TEST_F(CatalogueAdmin, ADisabledSubcategoryIsNeitherShownNorOrderable) {
    call("categories.upsertSubcategory", {{"id", Value(kIgAged)},
                                          {"categoryId", Value(kInstagram)},
                                          {"code", Value("Aged")},
                                          {"labelZh", Value("老号")},
                                          {"labelEn", Value("Aged")},
                                          {"enabled", Value(false)}});
    EXPECT_EQ(type_of(kIgBase, "Aged"), nullptr);
    EXPECT_EQ(order_problem(kIgBase, 302, 1), "所选款式不存在或已下架，请重新选择");
}

// Builds the {id: {zh, en}} shape of a content override for one segment.
Value overrides(const std::string& id, const std::string& zh, const std::string& en) {
    return Value::object({{id, Value::object({{"zh", Value(zh)}, {"en", Value(en)}})}});
}

// Type 12 shows its own content until overrides exist. Each segment and language takes the
// subcategory override, then the category override, then the base. For Fresh, zh and ja come from
// the subcategory for s1, en for s1 comes from the category, and s2 comes from the base. Ja falls
// back to the base English, and Korean stays null because no level supplies any. Segments are
// joined by a blank line. Product 3 is instagram Fresh, so its s1 refs name both levels.
TEST_F(CatalogueAdmin, SubcategoryOverridesWinOverCategoryOverridesOverTheBase) {
    EXPECT_EQ(type_of(kIgBase, "Fresh")["content"], "自有说明");
    call("categories.setCategoryContent",
         {{"id", Value(kInstagram)}, {"overrides", overrides("s1", "平台一", "Platform one")}});
    call("categories.setSubcategoryContent",
         {{"id", Value(kIgFresh)},
          {"overrides", Value::object({{"s1", Value::object({{"zh", Value("子类一")},
                                                             {"ja", Value("サブ一")}})}})}});
    const json fresh = type_of(kIgBase, "Fresh");
    EXPECT_EQ(fresh["content"], "子类一\n\n基础二");
    EXPECT_EQ(fresh["contentEn"], "Platform one\n\nBase two");
    EXPECT_EQ(fresh["contentJa"], "サブ一\n\nBase two");
    EXPECT_EQ(fresh["contentKo"], nullptr);
    EXPECT_EQ(type_of(kIgBase, "Aged")["content"], "平台一\n\n基础二");
    const json refs =
        wire::to_json(call("categories.segmentRefs", {{"productId", Value(3)}}))["refs"];
    EXPECT_EQ(refs,
              json::parse(R"({"s1":[{"kind":"category","nameZh":"Instagram","nameEn":"Instagram"},
                                           {"kind":"subcategory","nameZh":"新号","nameEn":"Fresh"}]})"));
    EXPECT_EQ(wire::to_json(
                  call("categories.baseSegments", {{"category", Value("instagram")}}))["segments"]
                  .size(),
              2U);
}

// Games refuses a whole-category override but accepts an empty one, and its subcategory 5 takes
// overrides. A "fr" key and an overrides value given as text rather than an object are refused.
TEST_F(CatalogueAdmin, OverridesAreCheckedAndUmbrellaPlatformsTakeNoWholeOverride) {
    EXPECT_EQ(refusal("categories.setCategoryContent",
                      {{"id", Value(kGames)}, {"overrides", overrides("s1", "x", "y")}}),
              "BAD_REQUEST");
    // Clearing is fine, and their subcategories take overrides.
    EXPECT_EQ(refusal("categories.setCategoryContent",
                      {{"id", Value(kGames)}, {"overrides", Value::object()}}),
              "");
    EXPECT_EQ(refusal("categories.setSubcategoryContent",
                      {{"id", Value(5)}, {"overrides", overrides("s1", "x", "y")}}),
              "");
    EXPECT_EQ(
        refusal("categories.setSubcategoryContent",
                {{"id", Value(kIgFresh)},
                 {"overrides", Value::object({{"s1", Value::object({{"fr", Value("x")}})}})}}),
        "BAD_REQUEST");
    EXPECT_EQ(refusal("categories.setSubcategoryContent",
                      {{"id", Value(kIgFresh)}, {"overrides", Value("{}")}}),
              "BAD_REQUEST");
}

// alertCooldownMs 0 and selectBlockGraceMs 86'400'000 are accepted, and 86'400'001 is not. The
// threshold is set back to 1 first, so the second refusal comes only from the grace field.
TEST_F(CatalogueAdmin, DirectModeSettingsRoundTripWithinTheirBounds) {
    EXPECT_EQ(wire::to_json(call("settings.getDirectOpsConfig", {})),
              json::parse(R"({"directModeEnabled":false,"healthCronEnabled":true,
                              "lowBalanceThresholdUsd":20,"alertCooldownMs":3600000,
                              "selectBlockGraceMs":600000})"));
    std::vector<std::pair<std::string, Value>> config{{"directModeEnabled", Value(true)},
                                                      {"healthCronEnabled", Value(false)},
                                                      {"lowBalanceThresholdUsd", Value(12.5)},
                                                      {"alertCooldownMs", Value(0)},
                                                      {"selectBlockGraceMs", Value(86'400'000)}};
    call("settings.setDirectOpsConfig", config);
    EXPECT_EQ(wire::to_json(call("settings.getDirectOpsConfig", {}))["lowBalanceThresholdUsd"],
              12.5);
    config[2].second = Value(100'001);
    EXPECT_EQ(refusal("settings.setDirectOpsConfig", config), "BAD_REQUEST");
    config[2].second = Value(1);
    config[4].second = Value(86'400'001);
    EXPECT_EQ(refusal("settings.setDirectOpsConfig", config), "BAD_REQUEST");
}

// Seeds the demo catalogue at kT0 instead of the fixture rows, with the same procedures
// registered.
class CatalogueAdminDemo : public ConsoleTest {
protected:
    CatalogueAdminDemo() {
        shop::register_catalogue_admin_procedures(shop_.router(), shop_.runtime_ptr());
        shop::seed_demo_catalogue(shop_.store(), shop::demo_catalogue_json(), kT0);
    }
    json ask(const std::string& path, std::vector<std::pair<std::string, Value>> input) {
        return wire::to_json(staff_call(path, input_object(std::move(input))));
    }
};

// The demo seed must provide instagram's two base segments, the telegram Aged rule, link "19:1" on
// telegram's first subcategory, a subcategory ref for seg-80-1, and an override on product 80's
// Aged content.
TEST_F(CatalogueAdminDemo, SeedsSegmentsLinksARuleAndAnOverride) {
    const json segments =
        ask("categories.baseSegments", {{"category", Value("instagram")}})["segments"];
    ASSERT_EQ(segments.size(), 2U);
    EXPECT_EQ(segments[0]["id"], "seg-80-1");
    EXPECT_EQ(segments[1]["en"],
              "- Fresh accounts come in steps of 5\n- Aged accounts can be bought one by one");
    EXPECT_EQ(ask("settings.getMinOrderRules", {}),
              json::parse(R"({"telegram:Aged":{"min":2,"step":2}})"));
    const json list = ask("categories.listAdmin", {});
    EXPECT_EQ(list[0]["code"], "telegram");
    EXPECT_EQ(list[0]["subcategories"][0]["supplier_links"][0]["external_cat_id"], "19:1");
    const json refs = ask("categories.segmentRefs", {{"productId", Value(80)}})["refs"];
    EXPECT_EQ(refs["seg-80-1"][0]["kind"], "subcategory");
    const json detail =
        wire::to_json(db([](store::Database& d) { return shop::product_detail(d, "80"); }));
    bool overridden = false;
    for (const json& type : detail["subcategories"]) {
        // The OR keeps any Aged match. Because of short-circuiting, get<std::string> runs only on
        // the Aged type's content.
        overridden =
            overridden || (type["subcategory"] == "Aged" &&
                           type["content"].get<std::string>().starts_with("Instagram 老号"));
    }
    EXPECT_TRUE(overridden);
}

}  // namespace
}  // namespace lumora::testing
