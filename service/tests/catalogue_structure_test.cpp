// Promote, merge and move keep every product and every credential line,
// carry the codes everywhere they are named, and leave nothing changed
// when they are refused halfway.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalogue_admin_fixture.hpp"

namespace lumora::testing {
namespace {

using wire::Value;

class CatalogueStructure : public CatalogueAdminTest {
protected:
    CatalogueStructure() { spread_states(); }

    void SetUp() override {
        // The baseline is taken per test, after the constructor has run spread_states(), so
        // whatever that sets up is part of what expect_nothing_lost compares against. Only the
        // five listed ids are counted: a deleted product lowers the count, while a product created
        // outside the list does not change it.
        products_before_ = count("SELECT COUNT(*) FROM products WHERE id IN (1, 2, 3, 80, 82)");
        // Kept as a map from (state, item) to count, so a line that moves between states or items
        // fails the later equality even when the overall total stays the same.
        lines_before_ = lines_by_state();
    }

    // Every product and every line (per state and item) is still there; a
    // platform without a base product gains one.
    void expect_nothing_lost() {
        // Uses the same fixed id list as SetUp, so a base product gained outside that list is not
        // seen as a change here.
        EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE id IN (1, 2, 3, 80, 82)"),
                  products_before_);
        EXPECT_EQ(lines_by_state(), lines_before_);
        // A line always sits under the base product that holds its item.
        EXPECT_EQ(count("SELECT COUNT(*) FROM stock_items s JOIN product_variants v"
                        " ON v.id = s.variant_id JOIN product_types t ON t.id = v.type_id"
                        " WHERE s.product_id <> t.product_id"),
                  0);
    }

    // Follows variant → type → owning product and returns that product's "category/subcategory",
    // so it shows where an item really sits rather than what any label row claims.
    std::string platform_of_item(std::int64_t item) {
        return text(
            "SELECT p.category || '/' || t.subcategory FROM product_variants v"
            " JOIN product_types t ON t.id = v.type_id JOIN products p ON p.id = t.product_id"
            " WHERE v.id = " +
            std::to_string(item));
    }

    // Both fields are written once in SetUp and only read by expect_nothing_lost.
    std::int64_t products_before_ = 0;
    std::map<std::pair<std::string, std::int64_t>, std::int64_t> lines_before_;
};

// Shows that the code is trimmed (" tg-aged " is stored as "tg-aged") and that an empty labelEn is
// replaced by the subcategory's own name, so the row reads "tg-aged/…/Aged". The product, the
// item's platform, logical variant 901 and the min-order rule must all carry the new code.
// Supplier links must still name subcategory id 2.
TEST_F(CatalogueStructure, PromoteMovesTheSubcategoryWithEverythingNamedByIt) {
    const nlohmann::json out =
        wire::to_json(call("categories.promoteSubcategory", {{"subcategoryId", Value(kTgAged)},
                                                             {"code", Value(" tg-aged ")},
                                                             {"labelZh", Value("电报老号")},
                                                             {"labelEn", Value("")}}));
    EXPECT_EQ(out["movedProducts"], 1);
    // The new category row is looked up by the id the call returns. This also checks that the
    // answer carries categoryId.
    EXPECT_EQ(text("SELECT code || '/' || label_zh || '/' || label_en FROM categories WHERE id = " +
                   out["categoryId"].dump()),
              "tg-aged/电报老号/Aged");
    EXPECT_EQ(text("SELECT category || '/' || subcategory FROM products WHERE id = 2"),
              "tg-aged/Aged");
    EXPECT_EQ(platform_of_item(203), "tg-aged/Aged");
    EXPECT_EQ(text("SELECT category FROM logical_variants WHERE id = 901"), "tg-aged");
    EXPECT_EQ(count("SELECT COUNT(*) FROM min_order_rules WHERE category = 'tg-aged'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_links WHERE subcategory_id = 2"), 2);
    expect_nothing_lost();
}

// In groups mode each group becomes a subcategory of the new platform. externalIds are given once
// as a number (201) and once as a string ("204"), so both forms must be accepted.
TEST_F(CatalogueStructure, PromoteInGroupsKeepsLogicalVariantsWhole) {
    const nlohmann::json out = wire::to_json(
        call("categories.promoteSubcategory",
             {{"subcategoryId", Value(kTgFresh)},
              {"code", Value("tg-fresh")},
              {"labelZh", Value("电报新号")},
              {"labelEn", Value("Telegram fresh")},
              {"plan",
               Value::object(
                   {{"mode", Value("groups")},
                    {"groups", Value::array({
                                   Value::object({{"code", Value("us")},
                                                  {"labelZh", Value("美国")},
                                                  {"labelEn", Value("US")},
                                                  {"externalIds", Value::array({Value(201)})}}),
                                   Value::object({{"code", Value("uk")},
                                                  {"labelZh", Value("")},
                                                  {"labelEn", Value("UK")},
                                                  {"externalIds", Value::array({Value("204")})}}),
                               })}})}}));
    EXPECT_EQ(out["movedProducts"], 1);
    // 202 shares 201's logical variant, so it goes with it.
    EXPECT_EQ(platform_of_item(201), "tg-fresh/us");
    EXPECT_EQ(platform_of_item(202), "tg-fresh/us");
    EXPECT_EQ(platform_of_item(204), "tg-fresh/uk");
    // The emptied original goes; its product and links go to the groups.
    EXPECT_EQ(count("SELECT COUNT(*) FROM subcategories WHERE id = 1"), 0);
    EXPECT_EQ(text("SELECT category || '/' || subcategory FROM products WHERE id = 1"),
              "tg-fresh/us");
    // Both supplier links keyed '19:1' survive. They are re-pointed, not dropped.
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_links WHERE external_cat_id = '19:1'"), 2);
    expect_nothing_lost();
}

// Collapse mode turns the whole source platform into one subcategory of the target, named after
// the source code. Here Telegram's Fresh and Aged both become instagram/telegram. Two supplier
// mappings can then clash, and the losing one is returned in droppedLinks.
TEST_F(CatalogueStructure, CollapseMergesIntoOneSubcategoryAndReportsDroppedLinks) {
    const nlohmann::json out =
        wire::to_json(call("categories.mergeCategoryInto", {{"sourceCategoryId", Value(kTelegram)},
                                                            {"targetCategoryId", Value(kInstagram)},
                                                            {"mode", Value("collapse")}}));
    EXPECT_EQ(out["movedSubs"], 2);
    EXPECT_EQ(out["movedProducts"], 2);
    // Fresh's buyaccs mapping comes first; Aged's is dropped, its accsmarket one kept.
    EXPECT_EQ(out["droppedLinks"],
              nlohmann::json::parse(R"([{"supplierId":2,"externalCatId":"19:2"}])"));
    // The emptied source category row is deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE code = 'telegram'"), 0);
    for (const std::int64_t item : {201, 202, 203, 204}) {
        EXPECT_EQ(platform_of_item(item), "instagram/telegram") << item;
    }
    // DISTINCT leaves one value only if products 1 and 2 now hold the same category/subcategory
    // pair.
    EXPECT_EQ(text("SELECT group_concat(DISTINCT category || '/' || subcategory) FROM products"
                   " WHERE id IN (1, 2)"),
              "instagram/telegram");
    // No binding may still name the removed platform code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_bindings WHERE category = 'telegram'"), 0);
    // count() returns the first column, so this reads min_qty rather than a row count. The merged
    // rule must carry min_qty 2.
    EXPECT_EQ(count("SELECT min_qty FROM min_order_rules WHERE category = 'instagram'"
                    " AND subcategory = 'telegram'"),
              2);
    expect_nothing_lost();
}

// Preserve mode keeps each source subcategory separate by giving it the code "<source
// code>-<subcategory code>", for example telegram + Fresh → telegram-Fresh. Because nothing
// collapses, no supplier link has to be dropped.
TEST_F(CatalogueStructure, PreserveMovesEachSubcategoryUnderAPrefixedCode) {
    const nlohmann::json out =
        wire::to_json(call("categories.mergeCategoryInto", {{"sourceCategoryId", Value(kTelegram)},
                                                            {"targetCategoryId", Value(kInstagram)},
                                                            {"mode", Value("preserve")}}));
    EXPECT_EQ(out["movedSubs"], 2);
    EXPECT_EQ(out["droppedLinks"].size(), 0U);
    EXPECT_EQ(platform_of_item(201), "instagram/telegram-Fresh");
    EXPECT_EQ(platform_of_item(203), "instagram/telegram-Aged");
    EXPECT_EQ(text("SELECT subcategory FROM products WHERE id = 2"), "telegram-Aged");
    // The binding to the whole platform now names each moved subcategory.
    EXPECT_EQ(text("SELECT group_concat(subcategory, ',') FROM (SELECT subcategory FROM"
                   " product_bindings WHERE product_id = 2 ORDER BY subcategory)"),
              "telegram-Aged,telegram-Fresh");
    expect_nothing_lost();
}

// Fresh is moved into Instagram, which already has that code, so the move renames it to
// telegram-Fresh and reports the rename. The second move, Aged into Games, meets no clash and
// keeps its code.
TEST_F(CatalogueStructure, MovingASubcategoryRenamesItWhenTheCodeIsTaken) {
    nlohmann::json out = wire::to_json(
        call("categories.moveSubcategoryToCategory",
             {{"subcategoryId", Value(kTgFresh)}, {"targetCategoryId", Value(kInstagram)}}));
    EXPECT_EQ(out, nlohmann::json::parse(
                       R"({"movedProducts":1,"renamed":true,"newCode":"telegram-Fresh"})"));
    EXPECT_EQ(platform_of_item(204), "instagram/telegram-Fresh");
    // Logical variant 900 follows its subcategory to the new code.
    EXPECT_EQ(text("SELECT subcategory FROM logical_variants WHERE id = 900"), "telegram-Fresh");
    out = wire::to_json(
        call("categories.moveSubcategoryToCategory",
             {{"subcategoryId", Value(kTgAged)}, {"targetCategoryId", Value(kGames)}}));
    EXPECT_EQ(out["renamed"], false);
    EXPECT_EQ(platform_of_item(203), "games/Aged");
    // text() reads the first row, so the rule that named telegram/Aged must now name games.
    EXPECT_EQ(text("SELECT category FROM min_order_rules"), "games");
    expect_nothing_lost();
}

// Moving a single item splits it off from its logical variant: 201 leaves 900 and sibling 202
// stays in telegram/Fresh. Moving the logical variant itself then takes its remaining members and
// the bindings that name it.
TEST_F(CatalogueStructure, MovingOneMemberSplitsItOffButMovingTheVariantTakesAll) {
    call("categories.moveVariantToSubcategory",
         {{"externalId", Value("201")}, {"targetSubcategoryId", Value(kIgAged)}});
    EXPECT_EQ(platform_of_item(201), "instagram/Aged");
    EXPECT_EQ(platform_of_item(202), "telegram/Fresh");
    // count() reads the scalar logical_variant_id here. It must no longer be 900 after the split.
    EXPECT_NE(count("SELECT logical_variant_id FROM product_variants WHERE id = 201"), 900);
    call("categories.moveLogicalVariantToSubcategory",
         {{"lvId", Value(900)}, {"targetSubcategoryId", Value(kIgFresh)}});
    EXPECT_EQ(platform_of_item(202), "instagram/Fresh");
    EXPECT_EQ(text("SELECT category || '/' || subcategory FROM logical_variants WHERE id = 900"),
              "instagram/Fresh");
    EXPECT_EQ(text("SELECT subcategory FROM product_bindings WHERE logical_variant_id = 900"),
              "Fresh");
    expect_nothing_lost();
}

// One row of the halfway-refusal table. prepare runs before the digest is taken, so its writes
// belong to the baseline. input is a function, so each run builds fresh arguments. code is the
// error code refusal() must return.
struct Refused {
    const char* name;
    std::function<void(CatalogueStructure&)> prepare;
    const char* path;
    std::function<std::vector<std::pair<std::string, Value>>()> input;
    const char* code;
};

class CatalogueStructureRefused : public CatalogueStructure,
                                  public ::testing::WithParamInterface<Refused> {};

// The refusal comes after earlier steps of the same change already ran.
TEST_P(CatalogueStructureRefused, LeavesTheStoreByteForByteTheSame) {
    // prepare runs first so that its own writes are not counted as a change by the digest
    // comparison.
    GetParam().prepare(*this);
    const std::string before = digest();
    EXPECT_EQ(refusal(GetParam().path, GetParam().input()), GetParam().code);
    // Any write left behind by the steps that ran before the refusal would change the digest.
    EXPECT_EQ(digest(), before);
}

// Takes the code telegram-Aged in Instagram ahead of time, so a preserve merge of Telegram into
// Instagram finds the prefixed code for Aged already in use and returns CONFLICT.
void occupy_prefixed_aged(CatalogueStructure& t) {
    t.call("categories.upsertSubcategory", {{"categoryId", Value(kInstagram)},
                                            {"code", Value("telegram-Aged")},
                                            {"labelZh", Value("占位")},
                                            {"labelEn", Value("Taken")}});
}

// The first group (us, item 201) is well formed. The second names item 301, so the NOT_FOUND comes
// after the first group has already been processed. Labels are left out, as groups need only code
// and externalIds here.
std::vector<std::pair<std::string, Value>> bad_second_group() {
    return {
        {"subcategoryId", Value(kTgFresh)},
        {"code", Value("tg-fresh")},
        {"plan",
         Value::object({{"mode", Value("groups")},
                        {"groups", Value::array({
                                       Value::object({{"code", Value("us")},
                                                      {"externalIds", Value::array({Value(201)})}}),
                                       Value::object({{"code", Value("ig")},
                                                      {"externalIds", Value::array({Value(301)})}}),
                                   })}})}};
}

// Each case is named from Refused::name, so a failure reports, for example,
// Halfway/CatalogueStructureRefused.PromoteToATakenCode/…
INSTANTIATE_TEST_SUITE_P(
    Halfway, CatalogueStructureRefused,
    ::testing::Values(
        Refused{"PreserveHitsATakenCode", occupy_prefixed_aged, "categories.mergeCategoryInto",
                [] {
                    return std::vector<std::pair<std::string, Value>>{
                        {"sourceCategoryId", Value(kTelegram)},
                        {"targetCategoryId", Value(kInstagram)},
                        {"mode", Value("preserve")}};
                },
                "CONFLICT"},
        Refused{"GroupNamesAForeignItem", [](CatalogueStructure&) {},
                "categories.promoteSubcategory", bad_second_group, "NOT_FOUND"},
        Refused{"PromoteToATakenCode", [](CatalogueStructure&) {}, "categories.promoteSubcategory",
                [] {
                    // "instagram" is already a category code, so promoting a subcategory to it is
                    // a CONFLICT.
                    return std::vector<std::pair<std::string, Value>>{
                        {"subcategoryId", Value(kTgFresh)}, {"code", Value("instagram")}};
                },
                "CONFLICT"},
        Refused{"MoveIntoItsOwnPlatform", [](CatalogueStructure&) {},
                "categories.moveSubcategoryToCategory",
                [] {
                    // The target is the category the subcategory already belongs to, which is
                    // refused as BAD_REQUEST rather than treated as a no-op.
                    return std::vector<std::pair<std::string, Value>>{
                        {"subcategoryId", Value(kTgFresh)}, {"targetCategoryId", Value(kTelegram)}};
                },
                "BAD_REQUEST"},
        Refused{"UnknownItem", [](CatalogueStructure&) {}, "categories.moveVariantToSubcategory",
                [] {
                    // 999 is passed as a number and matches no item, so nothing is moved and
                    // NOT_FOUND is returned.
                    return std::vector<std::pair<std::string, Value>>{
                        {"externalId", Value(999)}, {"targetSubcategoryId", Value(kIgFresh)}};
                },
                "NOT_FOUND"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::testing
