// Grouping supplier items: attributes read from titles, merge suggestions,
// applying them, and resolving groupings that wait for review.
#include "shop/lv_grouping.hpp"

#include <gtest/gtest.h>

#include <string>

#include "logical_variants_fixture.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

struct AttrCase {
    const char* name;
    const char* en;
    const char* zh;
    json attrs;
};

class TitleAttrs : public ::testing::TestWithParam<AttrCase> {};

// title_attrs reads the English and Chinese titles and returns the attributes found as a JSON
// object. Keys that are not found are left out.
TEST_P(TitleAttrs, ReadFromTheTitle) {
    EXPECT_EQ(shop::title_attrs(GetParam().en, GetParam().zh), GetParam().attrs);
}

// "unverified" does not also yield "verified". The en dash in a year range becomes "-". "1+ year"
// becomes "1y+". A +44 dialling code beside UK adds nothing. "2 per order" becomes qty 2. "US"
// inside "Business" is not a region, so the result is an empty object.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleAttrs,
    ::testing::Values(
        AttrCase{"RegionAndFeatures",
                 "US IP · e-mail verified",
                 "",
                 {{"region", "US"}, {"features", {"email", "verified"}}}},
        AttrCase{"UnverifiedIsNotVerified",
                 "Worldwide mix · unverified",
                 "",
                 {{"region", "WW"}, {"features", {"unverified"}}}},
        AttrCase{"YearRangeWithEnDash",
                 "2019\u20132021 · with posts",
                 "",
                 {{"age", "2019-2021"}, {"features", {"posts"}}}},
        AttrCase{"YearsPlus", "1+ year · tdata", "", {{"age", "1y+"}, {"features", {"tdata"}}}},
        AttrCase{
            "DiallingCodeAndQuantity", "UK +44 · 2 per order", "", {{"region", "UK"}, {"qty", 2}}},
        AttrCase{"ChineseTitle", "", "印尼 · 二步验证", {{"region", "ID"}, {"features", {"2fa"}}}},
        AttrCase{"USInsideAWordIsNoRegion", "Business pages", "", json::object()}),
    [](const auto& info) { return std::string(info.param.name); });

class Grouping : public LogicalVariantsTest {
protected:
    // Posts to the console's grouping path with the staff token and returns the status and JSON
    // body.
    Reply act(const std::string& what, const json& body) {
        return post("/api/admin/logical-variants/" + what, body, std::nullopt, token_);
    }
};

// Five items need attributes: four titled "US · 2fa" and one titled "plain". Batches of 2 leave 3,
// then 1, then 0 remaining. The next call processes nothing and ends the loop.
TEST_F(Grouping, ExtractionWorksInBatchesUntilNothingIsLeft) {
    for (std::int64_t id = 1; id <= 5; ++id) {
        add_variant(id);
        add_item({.id = 200 + id, .lv = id, .title = id == 5 ? "plain" : "US · 2fa"});
    }
    std::int64_t done = 0;
    std::vector<std::int64_t> remaining;
    for (int batch = 0; batch < 10; ++batch) {
        const Reply r = act("extract-attrs", codes({{"limit", 2}}));
        ASSERT_EQ(r.status, 200) << r.body;
        if (r.body.at("processed") == 0) {
            break;
        }
        done += r.body.at("ok").get<std::int64_t>();
        remaining.push_back(r.body.at("remaining").get<std::int64_t>());
    }
    EXPECT_EQ(remaining, (std::vector<std::int64_t>{3, 1, 0}));
    // Afterwards no item of type 20 has NULL attrs, including "plain", which named none. A limit
    // of 101 is refused.
    EXPECT_EQ(done, 4);  // "plain" names nothing
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_variants WHERE attrs IS NULL AND type_id = 20"),
              0);
    EXPECT_EQ(act("extract-attrs", codes({{"limit", 101}})).status, 400);
}

// 201 and 202 share the default title and so share attributes. 203 has that title too but is
// locked, so it is left out. 204's "US only" yields different attributes.
TEST_F(Grouping, SuggestionsGroupEqualAttributesButNeverLockedItems) {
    for (std::int64_t id = 1; id <= 4; ++id) {
        add_variant(id);
    }
    add_item({.id = 201, .lv = 1, .cost_cents = 120});
    add_item({.id = 202, .lv = 2, .supplier = "buyaccs"});
    add_item({.id = 203, .lv = 3, .locked = true});
    add_item({.id = 204, .lv = 4, .title = "US only"});
    ASSERT_EQ(act("extract-attrs", codes()).status, 200);
    const Reply by_attrs = act("suggest-merge", codes({{"mode", "attrs"}}));
    ASSERT_EQ(by_attrs.status, 200);
    ASSERT_EQ(by_attrs.body.at("groups").size(), 1U) << by_attrs.body;
    const json group = by_attrs.body.at("groups").at(0);
    // The attrs key is "attrs:" followed by the attribute JSON with its keys in order. Member
    // costs come from cents, so 120 becomes 1.2.
    EXPECT_EQ(group.at("groupingKey"), R"(attrs:{"features":["email","verified"],"region":"US"})");
    EXPECT_DOUBLE_EQ(group.at("confidence").get<double>(), 0.9);
    EXPECT_EQ(group.at("members"), json::parse(R"([
        {"supplierCode":"accsmarket","externalId":201,"cost":1.2},
        {"supplierCode":"buyaccs","externalId":202,"cost":1.0}])"));
    // Asking again gives the same answer.
    EXPECT_EQ(act("suggest-merge", codes({{"mode", "attrs"}})).body, by_attrs.body);
    // Label mode keys on the lower-cased title with punctuation turned into spaces. It gives a
    // confidence below 0.8, and an unknown mode is refused.
    const Reply by_label = act("suggest-merge", codes({{"mode", "label"}}));
    ASSERT_EQ(by_label.body.at("groups").size(), 1U);
    EXPECT_EQ(by_label.body.at("groups").at(0).at("groupingKey"), "label:us e mail verified");
    EXPECT_LT(by_label.body.at("groups").at(0).at("confidence").get<double>(), 0.8);
    EXPECT_EQ(act("suggest-merge", codes({{"mode", "names"}})).status, 400);
}

// 201, 202 and locked 203 are asked to merge. 203 stays in variant 3, and 201 and 202 end up in
// variant 1. Variant 2 is deleted once it is left empty.
TEST_F(Grouping, ApplyKeepsEveryStockLineAndNeverMovesALockedItem) {
    for (std::int64_t id = 1; id <= 3; ++id) {
        add_variant(id);
    }
    add_item({.id = 201, .lv = 1, .stock = 2});
    add_item({.id = 202, .lv = 2, .supplier = "buyaccs", .stock = 3});
    add_item({.id = 203, .lv = 3, .stock = 1, .locked = true});
    const Reply r =
        act("apply-merge",
            codes({{"groups", json::array({
                                  {{"groupingKey", "k"}, {"externalIds", {201, 202, 203}}},
                                  {{"groupingKey", "gone"}, {"externalIds", {999}}},
                              })}}));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body.at("applied"), 1);
    EXPECT_EQ(members_of(1), (std::vector<std::int64_t>{201, 202}));
    EXPECT_EQ(members_of(3), std::vector<std::int64_t>{203});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM logical_variants WHERE id = 2"), 0);
    // All 2 + 3 + 1 lines stay available, and 202's pool still holds its 3.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_items WHERE state = 'available'"), 6);
    EXPECT_EQ(available(shop::PoolRef{kTikTok, 202}), 3);
}

struct ResolveCase {
    const char* name;
    json body;
    std::vector<std::int64_t> target_members;  // of variant 1 afterwards
    bool pending_kept;                         // variant 2 still exists
    std::int64_t variants;                     // how many exist afterwards
};

class ResolvePending : public Grouping, public ::testing::WithParamInterface<ResolveCase> {};

// Variant 1 holds 201. Pending variant 2 holds 202 (rank 0, 1 line) and 203 (rank 1).
TEST_P(ResolvePending, ConfirmOrReject) {
    add_variant(1);
    add_variant(2, 0, "pending_review");
    add_item({.id = 201, .lv = 1});
    add_item({.id = 202, .lv = 2, .stock = 1});
    add_item({.id = 203, .lv = 2, .rank = 1});
    json body = GetParam().body;
    body["lvId"] = 2;
    const Reply r = act("resolve-pending", body);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(members_of(1), GetParam().target_members);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM logical_variants WHERE id = 2"),
              GetParam().pending_kept ? 1 : 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM logical_variants"), GetParam().variants);
    // Whatever the action, no variant is left pending, and 202's line stays in its pool.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM logical_variants WHERE status <> 'active'"), 0);
    EXPECT_EQ(available(shop::PoolRef{kTikTok, 202}), 1);
    // Resolved once: nothing is left to resolve.
    EXPECT_EQ(act("resolve-pending", body).status, 404);
}

// Confirming alone makes 2 active, leaving 2 variants. Confirming into 1 appends 202 and 203 after
// 201 and deletes 2. Rejecting gives 202 and 203 a variant each and deletes 2, leaving 3 variants.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolvePending,
    ::testing::Values(ResolveCase{"ConfirmAsItsOwn", {{"action", "confirm"}}, {201}, true, 2},
                      ResolveCase{"ConfirmIntoTarget",
                                  {{"action", "confirm"}, {"targetLvId", 1}},
                                  {201, 202, 203},
                                  false,
                                  1},
                      ResolveCase{
                          "RejectSplitsTheMembers", {{"action", "reject"}}, {201}, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown action is 400. An active variant has nothing to resolve, so it is 404. A target equal
// to the pending variant itself is 404. groups that is not an array is 400.
TEST_F(Grouping, ResolveRefusesBadRequests) {
    add_variant(1);
    add_variant(2, 0, "pending_review");
    EXPECT_EQ(act("resolve-pending", {{"lvId", 2}, {"action", "maybe"}}).status, 400);
    EXPECT_EQ(act("resolve-pending", {{"lvId", 1}, {"action", "confirm"}}).status, 404);
    EXPECT_EQ(
        act("resolve-pending", {{"lvId", 2}, {"action", "confirm"}, {"targetLvId", 2}}).status,
        404);
    EXPECT_EQ(act("apply-merge", codes({{"groups", "all"}})).status, 400);
}

}  // namespace
}  // namespace lumora::testing
