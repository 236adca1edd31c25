/*
 * Checks that cost_basis_cents picks one figure in cents from a list of costs according to a
 * pricing mode string and an optional manual figure, with each case run as one row of a named
 * table.
 */
#include "shop/logical_variant_figures.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumora::shop {
namespace {

// The costs are given unsorted. A missing expected value means no basis can be formed.
struct BasisCase {
    const char* name;
    std::string mode;
    std::vector<std::int64_t> costs;
    std::optional<std::int64_t> manual;
    std::optional<std::int64_t> expected;
};

class CostBasis : public ::testing::TestWithParam<BasisCase> {};

TEST_P(CostBasis, FollowsThePricingMode) {
    const BasisCase& c = GetParam();
    EXPECT_EQ(cost_basis_cents(c.mode, c.costs, c.manual), c.expected);
}

// Even-sized median takes the lower middle: {90,40,60,70} sorts to 40,60,70,90, giving 60, not 65.
// Max ignores a manual figure of 10. Manual returns its own figure whatever the costs. An unknown
// mode acts as max.
INSTANTIATE_TEST_SUITE_P(
    Table, CostBasis,
    ::testing::Values(
        BasisCase{"MaxIsTheDearest", "max", {40, 90, 60}, 10, 90},
        BasisCase{"MinIsTheCheapest", "min", {40, 90, 60}, std::nullopt, 40},
        BasisCase{"MedianOfOdd", "median", {90, 40, 60}, std::nullopt, 60},
        BasisCase{"MedianOfEvenTakesTheLowerMiddle", "median", {90, 40, 60, 70}, std::nullopt, 60},
        BasisCase{"ManualIgnoresCosts", "manual", {40, 90}, 55, 55},
        BasisCase{"ManualWithoutFigure", "manual", {40, 90}, std::nullopt, std::nullopt},
        BasisCase{"NoCosts", "max", {}, std::nullopt, std::nullopt},
        BasisCase{"UnknownModeCountsAsMax", "weird", {1, 2}, std::nullopt, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::shop
