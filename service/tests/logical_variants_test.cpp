// The console's logical variants: who may call, the list with its filters,
// counts and facets, the row editor and the member actions.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "logical_variants_fixture.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Four variants: 1 merged over both suppliers, 2 single, 3 pending, 4 with
// its only member disabled (but stocked).
class LogicalVariantList : public LogicalVariantsTest {
protected:
    // Variants 1 to 4 get sort_order equal to their id, and only 3 is pending. 201 costs 1.00 and
    // has 2 lines. 202 (buyaccs, rank 1) costs 3.00 and has no lines. 205 is disabled but has 3
    // lines.
    LogicalVariantList() {
        for (std::int64_t id = 1; id <= 4; ++id) {
            add_variant(id, id, id == 3 ? "pending_review" : "active");
        }
        add_item({.id = 201, .lv = 1, .cost_cents = 100, .stock = 2});
        add_item({.id = 202, .lv = 1, .supplier = "buyaccs", .cost_cents = 300, .rank = 1});
        add_item({.id = 203, .lv = 2, .title = "UK · phone"});
        add_item({.id = 204, .lv = 3, .supplier = "buyaccs", .title = "UK · 2fa"});
        add_item({.id = 205, .lv = 4, .stock = 3, .enabled = false, .title = "RU"});
    }
};

// name labels the generated test, input is merged into the list call, and ids is the expected
// order of variants.
struct ListCase {
    const char* name;
    json input;
    std::vector<std::int64_t> ids;
    json counts;  // {all, merged, single, pending}
};

class ListFilters : public LogicalVariantList, public ::testing::WithParamInterface<ListCase> {};

// total equals the number of expected ids because a page of 20 holds every match.
TEST_P(ListFilters, FilterSupplierAndSearch) {
    const ListCase& c = GetParam();
    const json reply = list(c.input);
    EXPECT_EQ(ids_of(reply), c.ids);
    EXPECT_EQ(reply.at("total"), c.ids.size());
    EXPECT_EQ(reply.at("counts"), c.counts);
}

// Variant 1 is the only merged variant, because it has two members. 2, 3 and 4 are single. Variant
// 3 counts both as single and as pending.
const json kAllCounts = {{"all", 4}, {"merged", 1}, {"single", 3}, {"pending", 1}};

INSTANTIATE_TEST_SUITE_P(
    Table, ListFilters,
    ::testing::Values(ListCase{"All", json::object(), {1, 2, 3, 4}, kAllCounts},
                      ListCase{"Merged", {{"filter", "merged"}}, {1}, kAllCounts},
                      ListCase{"Single", {{"filter", "single"}}, {2, 3, 4}, kAllCounts},
                      ListCase{"Pending", {{"filter", "pending"}}, {3}, kAllCounts},
                      // Counts stay those of every supplier, so "all suppliers (4)" holds.
                      ListCase{"Supplier", {{"supplierCode", "buyaccs"}}, {1, 3}, kAllCounts},
                      ListCase{"SupplierAndPill",
                               {{"supplierCode", "buyaccs"}, {"filter", "single"}},
                               {3},
                               kAllCounts},
                      ListCase{"SearchMemberId",
                               {{"search", "202"}},
                               {1},
                               {{"all", 1}, {"merged", 1}, {"single", 0}, {"pending", 0}}},
                      ListCase{"SearchTitleAnyCase",
                               {{"search", "uk ·"}},
                               {2, 3},
                               {{"all", 2}, {"merged", 0}, {"single", 2}, {"pending", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Facets count variants, not items. accsmarket is in 1, 2 and 4; buyaccs is in 1 and 3. Variant 1
// counts once for each supplier.
TEST_F(LogicalVariantList, FacetsCountVariantsPerSupplier) {
    EXPECT_EQ(list().at("supplierFacets"),
              json::parse(R"([{"code":"accsmarket","count":3},{"code":"buyaccs","count":2}])"));
}

// Four variants at 3 per page put only variant 4 on page 2. Page 3 is empty. A page size of 301
// and an unknown filter value are both refused.
TEST_F(LogicalVariantList, PagesAndTheirBounds) {
    const json second = list({{"page", 2}, {"pageSize", 3}});
    EXPECT_EQ(ids_of(second), std::vector<std::int64_t>{4});
    EXPECT_EQ(second.at("total"), 4);
    EXPECT_TRUE(list({{"page", 3}, {"pageSize", 3}}).at("items").empty());
    EXPECT_EQ(staff_refusal("categories.listLogicalVariants",
                            wire::from_json(codes({{"pageSize", 301}}))),
              "BAD_REQUEST");
    EXPECT_EQ(staff_refusal("categories.listLogicalVariants",
                            wire::from_json(codes({{"filter", "odd"}}))),
              "BAD_REQUEST");
}

// Lowercase "ru" finds the title "RU". Its 3 lines still count in stockPool. With its only member
// disabled, both cost figures are null.
TEST_F(LogicalVariantList, AVariantWhoseMembersAreAllDisabled) {
    const json row = list({{"search", "ru"}}).at("items").at(0);
    EXPECT_EQ(row.at("id"), 4);
    EXPECT_EQ(row.at("members").at(0).at("enabled"), false);
    EXPECT_EQ(row.at("stockPool"), 3);  // its pool is still there
    EXPECT_TRUE(row.at("priceCost").is_null());
    EXPECT_TRUE(row.at("minCost").is_null());
}

// 201 (rank 0) comes before 202 (rank 1). The cost range is 100 to 300 cents, so 1.0 to 3.0.
// stockPool is 2 because 202 has no lines.
TEST_F(LogicalVariantList, MergedRowCarriesMembersInPriorityOrder) {
    const json row = list({{"filter", "merged"}}).at("items").at(0);
    EXPECT_EQ(row.at("memberCount"), 2);
    EXPECT_EQ(row.at("members").at(0).at("externalId"), 201);
    EXPECT_EQ(row.at("members").at(1).at("supplierCode"), "buyaccs");
    EXPECT_DOUBLE_EQ(row.at("minCost").get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(row.at("maxCost").get<double>(), 3.0);
    EXPECT_EQ(row.at("stockPool"), 2);
}

struct PricingCase {
    const char* name;
    json change;
    json price_cost;
};

class PricingModes : public LogicalVariantList,
                     public ::testing::WithParamInterface<PricingCase> {};

TEST_P(PricingModes, ReflectedInPriceCost) {
    json input = GetParam().change;
    input["id"] = 1;
    call("categories.setLogicalVariantDisplay", input);
    const json row = list({{"filter", "merged"}}).at("items").at(0);
    EXPECT_EQ(row.at("priceCost"), GetParam().price_cost);
}

// Member costs are 1.0 and 3.0. max gives 3.0, and min gives 1.0. median also gives 1.0, the lower
// of the two. manual with no manualCost gives null.
INSTANTIATE_TEST_SUITE_P(
    Table, PricingModes,
    ::testing::Values(PricingCase{"Max", {{"pricingMode", "max"}}, 3.0},
                      PricingCase{"Min", {{"pricingMode", "min"}}, 1.0},
                      PricingCase{"Median", {{"pricingMode", "median"}}, 1.0},
                      PricingCase{"ManualWithoutFigure", {{"pricingMode", "manual"}}, nullptr},
                      PricingCase{
                          "Manual", {{"pricingMode", "manual"}, {"manualCost", 2.57}}, 2.57}),
    [](const auto& info) { return std::string(info.param.name); });

// The second call sends only labelZh, so the sort order, mode and labelEn from the first call
// stay. labelEn is stored trimmed, as "Mail".
TEST_F(LogicalVariantList, DisplayChangesOnlyTheFieldsGiven) {
    call("categories.setLogicalVariantDisplay",
         {{"id", 1}, {"sortOrder", 9}, {"sourcingMode", "direct"}, {"labelEn", " Mail "}});
    call("categories.setLogicalVariantDisplay", {{"id", 1}, {"labelZh", "邮箱"}});
    json row = list({{"filter", "merged"}}).at("items").at(0);
    EXPECT_EQ(row.at("sortOrder"), 9);
    EXPECT_EQ(row.at("sourcingMode"), "direct");
    EXPECT_EQ(row.at("labelEn"), "Mail");
    EXPECT_EQ(row.at("labelZh"), "邮箱");
    EXPECT_EQ(row.at("enabled"), true);
    // null inherits; a blank label is cleared.
    call("categories.setLogicalVariantDisplay",
         {{"id", 1}, {"sourcingMode", nullptr}, {"labelEn", "  "}});
    row = list({{"filter", "merged"}}).at("items").at(0);
    EXPECT_TRUE(row.at("sourcingMode").is_null());
    EXPECT_TRUE(row.at("labelEn").is_null());
    EXPECT_EQ(row.at("sortOrder"), 9);
}

// A negative manual cost and unknown pricing or sourcing modes are BAD_REQUEST. An unknown id is
// NOT_FOUND even when the input is valid.
TEST_F(LogicalVariantList, DisplayRefusesBadInput) {
    for (const json& input :
         {json{{"id", 1}, {"manualCost", -0.01}}, json{{"id", 1}, {"pricingMode", "avg"}},
          json{{"id", 1}, {"sourcingMode", "both"}}}) {
        EXPECT_EQ(staff_refusal("categories.setLogicalVariantDisplay", wire::from_json(input)),
                  "BAD_REQUEST")
            << input;
    }
    EXPECT_EQ(staff_refusal("categories.setLogicalVariantDisplay",
                            wire::from_json({{"id", 99}, {"enabled", false}})),
              "NOT_FOUND");
}

// Adding 206 at rank 2 gives the order 201, 202, 206. Making 206 primary gives 206, 201, 202, so
// the others keep their relative order. Making 202 primary then gives 202, 206, 201.
TEST_F(LogicalVariantList, SetPrimaryPutsTheMemberFirstAndKeepsTheRest) {
    add_item({.id = 206, .lv = 1, .supplier = "buyaccs", .rank = 2});
    call("categories.setMemberPrimary", {{"externalId", 206}});
    EXPECT_EQ(members_of(1), (std::vector<std::int64_t>{206, 201, 202}));
    call("categories.setMemberPrimary", {{"externalId", 202}});
    EXPECT_EQ(members_of(1), (std::vector<std::int64_t>{202, 206, 201}));
    EXPECT_EQ(staff_refusal("categories.setMemberPrimary", wire::from_json({{"externalId", 999}})),
              "NOT_FOUND");
}

// Locking 202 leaves 201, the other member of the same variant, unlocked.
TEST_F(LogicalVariantList, LockIsKeptPerMember) {
    call("categories.setMemberLocked", {{"externalId", 202}, {"locked", true}});
    const json members = list({{"filter", "merged"}}).at("items").at(0).at("members");
    EXPECT_EQ(members.at(0).at("locked"), false);
    EXPECT_EQ(members.at(1).at("locked"), true);
}

// 201 leaves variant 1 for a new variant and keeps its 2 lines in its pool. Removing 202, now
// variant 1's only member, returns variant 1 itself. The count of 5 is the four variants plus the
// one new variant.
TEST_F(LogicalVariantList, RemovedMemberBecomesItsOwnVariantWithItsStock) {
    const json removed = call("categories.removeMemberFromLv", {{"externalId", 201}});
    const std::int64_t own = removed.at("lvId").get<std::int64_t>();
    EXPECT_NE(own, 1);
    EXPECT_EQ(members_of(own), std::vector<std::int64_t>{201});
    EXPECT_EQ(members_of(1), std::vector<std::int64_t>{202});
    EXPECT_EQ(available(shop::PoolRef{kTikTok, 201}), 2);
    // The only member stays where it is; nothing is deleted.
    EXPECT_EQ(call("categories.removeMemberFromLv", {{"externalId", 202}}).at("lvId"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM logical_variants"), 5);
}

// The display change scoped to buyaccs disables 1 and 3, the variants with a buyaccs member. The
// unscoped sourcing change applies to all four variants.
TEST_F(LogicalVariantList, BulkActionsScopedToASupplier) {
    call("categories.bulkSetLogicalVariantDisplay",
         codes({{"enabled", false}, {"supplierCode", "buyaccs"}}));
    call("categories.bulkSetLogicalVariantSourcing", codes({{"mode", "direct"}}));
    for (const json& row : list().at("items")) {
        const std::int64_t id = row.at("id").get<std::int64_t>();
        EXPECT_EQ(row.at("enabled"), id == 2 || id == 4) << id;
        EXPECT_EQ(row.at("sourcingMode"), "direct") << id;
    }
    // Clearing the mode for accsmarket reaches 1, 2 and 4. Pending variant 3 has only a buyaccs
    // member, so it keeps direct. An unknown supplier code is NOT_FOUND.
    call("categories.bulkSetLogicalVariantSourcing",
         codes({{"mode", nullptr}, {"supplierCode", "accsmarket"}}));
    EXPECT_EQ(list({{"filter", "pending"}}).at("items").at(0).at("sourcingMode"), "direct");
    EXPECT_EQ(staff_refusal("categories.bulkSetLogicalVariantDisplay",
                            wire::from_json(codes({{"enabled", true}, {"supplierCode", "x"}}))),
              "NOT_FOUND");
}

}  // namespace
}  // namespace lumora::testing
