// The console's demo history over the demo catalogue: every kind of sale,
// visitors online, reissues and direct purchases, written once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "admin_console_fixture.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/demo_sales_seed.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// The console's demo history, written once over the demo catalogue.
class AdminDemoHistory : public ConsoleTest {};

// The catalogue and the sales are seeded at one clock time, and four staff calls then read that
// history back. Each check looks for every kind of record the seed writes, not for exact counts.
TEST_F(AdminDemoHistory, ShowsEveryKindOfSale) {
    const std::int64_t now = shop_.now();
    ASSERT_GT(shop::seed_demo_catalogue(shop_.store(), shop::demo_catalogue_json(), now), 0);
    ASSERT_GT(shop::seed_demo_sales(shop_.store(), now), 0);
    // Each seed returns how many rows it wrote, so a second sales seed at the same time that
    // writes zero shows that seeding twice adds nothing.
    EXPECT_EQ(shop::seed_demo_sales(shop_.store(), now), 0);

    const json quarter = wire::to_json(
        staff_call("orders.salesDashboard", input_object({{"days", wire::Value(90)}})));
    // Only the distinct "key" values are kept, so the comparisons below ignore both the order of
    // entries and any repeats.
    const auto keys = [](const json& list) {
        std::set<std::string> found;
        for (const json& entry : list) {
            found.insert(entry["key"].get<std::string>());
        }
        return found;
    };
    EXPECT_EQ(keys(quarter["byPayment"]),
              (std::set<std::string>{"weixin", "nowpayments", "onchain", "balance", "unknown"}));
    EXPECT_EQ(keys(quarter["byFulfill"]),
              (std::set<std::string>{"kami", "accs_stock", "accs_direct"}));
    // The trend length is checked within bounds rather than exactly, so the test holds as long as
    // the seeded history covers more than 45 and fewer than 90 entries of the 90-day window.
    EXPECT_GT(quarter["trend"].size(), 45U);
    EXPECT_LT(quarter["trend"].size(), 90U);
    EXPECT_GE(quarter["topBuyers"].size(), 5U);

    const json presence = wire::to_json(staff_call("orders.onlinePresence", wire::Value()));
    EXPECT_GE(presence["byCountry"].size(), 4U);
    EXPECT_GT(presence["loggedIn"], 0);

    // Each reissue record is reduced to "source/status", so the set shows which pairs occur;
    // kami_pool, for example, must appear both delivered and failed.
    std::set<std::string> reissues;
    // Only one page of at most 100 rows is read, so every seeded order that carries records must
    // fall within it.
    const json rows = wire::to_json(
        staff_call("orders.adminOrderList", input_object({{"limit", wire::Value(100)}})))["rows"];
    for (const json& row : rows) {
        for (const json& record : row["records"]) {
            reissues.insert(record["source"].get<std::string>() + "/" +
                            record["status"].get<std::string>());
        }
    }
    EXPECT_EQ(reissues, (std::set<std::string>{"kami_pool/delivered", "kami_pool/failed",
                                               "accs_stock/delivered", "accs_direct/failed"}));

    const json direct =
        wire::to_json(staff_call("reconcile.list", input_object({{"limit", wire::Value(100)}})));
    EXPECT_GT(direct["summary"]["costTotal"], 0);
    std::set<std::string> links;
    for (const json& item : direct["items"]) {
        // The list item's id is passed through wire::from_json, so the detail call receives the id
        // with the same JSON type the list gave it.
        const json found = wire::to_json(staff_call(
            "reconcile.detail", input_object({{"orderId", wire::from_json(item["id"])}})));
        for (const json& purchase : found["supplierOrders"]) {
            links.insert(purchase["linkType"].get<std::string>());
        }
    }
    // The reconcile details must hold supplier purchases of both link types.
    EXPECT_EQ(links, (std::set<std::string>{"live", "snapshot"}));
}

}  // namespace
}  // namespace lumora::testing
