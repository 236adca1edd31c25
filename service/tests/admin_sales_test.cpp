// The console's sales figures: aggregation over shop days in Asia/Shanghai,
// yuan and dollar amounts, the day detail, and who is online.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "admin_console_fixture.hpp"
#include "api/presence.hpp"
#include "shop/admin_presence.hpp"
#include "wire/js_date.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// These are the ids of the two variants of social product 10. The constructor makes the second one
// direct, so its sale counts under accs_direct while sales of the first count under accs_stock.
constexpr std::int64_t kVariantStock = 101;
constexpr std::int64_t kVariantDirect = 102;

class AdminSalesTest : public ConsoleTest {
protected:
    // Seeds two plain products and social product 10 with two variants, then marks one variant
    // direct outside the database callback.
    AdminSalesTest() {
        db([&](store::Database& d) {
            add_product(d, {.id = 1, .title = "测试商品"});
            add_product(d, {.id = 2, .title = "第二商品"});
            add_social(d, 10, "Fresh", 1, 1,
                       {{.id = kVariantStock, .sell_cents = 300},
                        {.id = kVariantDirect, .sell_cents = 100}});
        });
        make_direct(kVariantDirect);
    }

    // Runs the dashboard over the given number of shop days and turns the answer into JSON, so
    // that whole objects can be compared at once.
    json dashboard(int days) {
        return wire::to_json(
            staff_call("orders.salesDashboard", input_object({{"days", wire::Value(days)}})));
    }

    // Fetches the day detail for one shop date written as YYYY-MM-DD.
    json day(const std::string& date) {
        return wire::to_json(
            staff_call("orders.salesByDay", input_object({{"date", wire::Value(date)}})));
    }

    // The week and month of the dashboard, with sales that must not count
    // around them.
    void place_month() {
        // 00:30 in Shanghai is 16:30 UTC the day before: today's sale.
        place({.created_at = at("2026-12-16", 0, 30), .email = "a@example.com", .unit_fen = 12345});
        place({.created_at = at("2026-12-16", 9, 0),
               .email = "B@Example.com",
               .product_id = 2,
               .num = 3,
               .usd_cents = 450,
               .payment = "balance"});
        // At 23:59 on the 15th this sale is the shop's yesterday and counts toward yestCny.
        place({.created_at = at("2026-12-15", 23, 59),
               .email = "b@example.com",
               .product_id = 10,
               .variant_id = kVariantStock,
               .num = 2,
               .unit_fen = 2500,
               .usd_cents = 750,
               .payment = "crypto"});
        // This is the oldest sale inside the 7-day window, which runs from 2026-12-10 to
        // 2026-12-16.
        place({.created_at = at("2026-12-10", 12, 0),
               .email = "a@example.com",
               .unit_fen = 100,
               .payment = "alipay"});
        // Older than the week, inside the month.
        place({.created_at = at("2026-12-09", 23, 59), .email = "d@example.com", .unit_fen = 50});
        // This sale is on the direct variant and has a dollar amount; it falls only inside the
        // month.
        place({.created_at = at("2026-12-06", 12, 0),
               .email = "c@example.com",
               .product_id = 10,
               .variant_id = kVariantDirect,
               .unit_fen = 670,
               .usd_cents = 100,
               .payment = "onchain"});
        // Never paid, timed out, handed back: not sales.
        place({.created_at = at("2026-12-16", 8, 0), .status = 0, .fulfil = std::nullopt});
        // This sale has status 2.
        place({.created_at = at("2026-12-16", 8, 0), .status = 2, .fulfil = std::nullopt});
        // This sale was paid but then refunded.
        place({.created_at = at("2026-12-16", 8, 0), .fulfil = "refunded"});
    }
};

TEST_F(AdminSalesTest, WeekAddsUpPaidOrdersInYuanAndDollars) {
    place_month();
    const json week = dashboard(7);
    // The yuan total is 123.45 + 30 + 50 + 1 = 204.45 over four orders, so avgCny is 51.1125
    // rounded to 51.11. Today holds the 123.45 and 30 sales, and yesterday the 50.
    EXPECT_EQ(week["overview"], json({{"totalCny", 204.45},
                                      // 1200 dollar cents paid, 12445 fen at 6.7
                                      {"totalUsd", 30.57},
                                      {"totalOrders", 4},
                                      {"avgCny", 51.11},
                                      {"buyers", 2},
                                      {"todayCny", 153.45},
                                      {"todayOrders", 2},
                                      {"yestCny", 50.0}}));
    // Only days with sales appear, oldest first.
    EXPECT_EQ(week["trend"], json::parse(R"([
        {"date": "2026-12-10", "cny": 1.0, "orders": 1},
        {"date": "2026-12-15", "cny": 50.0, "orders": 1},
        {"date": "2026-12-16", "cny": 153.45, "orders": 2}])"));
    // Keys are sorted by yuan, largest first. The crypto sale is reported as nowpayments, the
    // alipay sale as unknown, and the first sale, which sets no payment, as weixin.
    EXPECT_EQ(week["byPayment"], json::parse(R"([
        {"key": "weixin", "cny": 123.45, "orders": 1},
        {"key": "nowpayments", "cny": 50.0, "orders": 1},
        {"key": "balance", "cny": 30.0, "orders": 1},
        {"key": "unknown", "cny": 1.0, "orders": 1}])"));
    // The three kami sales add up as 123.45 + 30 + 1 = 154.45.
    EXPECT_EQ(week["byFulfill"], json::parse(R"([
        {"key": "kami", "cny": 154.45, "orders": 3},
        {"key": "accs_stock", "cny": 50.0, "orders": 1}])"));
    // qty adds up num, so 第二商品 shows 3 from a single order.
    EXPECT_EQ(week["byProduct"], json::parse(R"([
        {"title": "测试商品", "cny": 124.45, "qty": 2, "orders": 2},
        {"title": "批量账号", "cny": 50.0, "qty": 2, "orders": 1},
        {"title": "第二商品", "cny": 30.0, "qty": 3, "orders": 1}])"));
    const json last_at_a = wire::detail::iso_date_text(at("2026-12-16", 0, 30));
    const json last_at_b = wire::detail::iso_date_text(at("2026-12-16", 9, 0));
    EXPECT_EQ(
        week["topBuyers"],
        json::array(
            {{{"email", "a@example.com"}, {"orders", 2}, {"cny", 124.45}, {"lastAt", last_at_a}},
             {{"email", "b@example.com"}, {"orders", 2}, {"cny", 80.0}, {"lastAt", last_at_b}}}));
}

TEST_F(AdminSalesTest, MonthReachesOlderDaysAndEveryWayOfDelivery) {
    place_month();
    const json month = dashboard(30);
    // Adds the 0.50 from the 9th and the 6.70 from the 6th: 204.45 + 0.5 + 6.7 = 211.65.
    EXPECT_EQ(month["overview"]["totalCny"], 211.65);
    EXPECT_EQ(month["overview"]["totalOrders"], 6);
    // The buyers are a, b, c and d.
    EXPECT_EQ(month["overview"]["buyers"], 4);
    EXPECT_EQ(month["trend"].front()["date"], "2026-12-06");
    EXPECT_EQ(month["byFulfill"].back(),
              json({{"key", "accs_direct"}, {"cny", 6.7}, {"orders", 1}}));
    // The sale marked onchain keeps its own key and ranks fourth by yuan.
    EXPECT_EQ(month["byPayment"][3], json({{"key", "onchain"}, {"cny", 6.7}, {"orders", 1}}));
}

TEST_F(AdminSalesTest, WindowWithoutOrdersIsAllZero) {
    // The only sale lies outside any window, so every figure stays zero.
    place({.created_at = at("2026-11-01", 12, 0)});
    const json week = dashboard(7);
    EXPECT_EQ(week["overview"], json({{"totalCny", 0.0},
                                      {"totalUsd", 0.0},
                                      {"totalOrders", 0},
                                      {"avgCny", 0.0},
                                      {"buyers", 0},
                                      {"todayCny", 0.0},
                                      {"todayOrders", 0},
                                      {"yestCny", 0.0}}));
    // Each list is empty rather than missing.
    for (const char* list : {"trend", "byProduct", "byPayment", "byFulfill", "topBuyers"}) {
        EXPECT_EQ(week[list], json::array()) << list;
    }
    EXPECT_EQ(day("2026-12-16"),
              json({{"overview", {{"cny", 0.0}, {"orders", 0}, {"avgCny", 0.0}, {"buyers", 0}}},
                    {"orders", json::array()}}));
}

TEST_F(AdminSalesTest, DayDetailListsThatShopDayOnly) {
    place_month();
    const json today = day("2026-12-16");
    // The average is 153.45 / 2 = 76.725, shown as 76.73.
    EXPECT_EQ(today["overview"],
              json({{"cny", 153.45}, {"orders", 2}, {"avgCny", 76.73}, {"buyers", 2}}));
    ASSERT_EQ(today["orders"].size(), 2U);
    // Orders are listed in creation order. An order number is "T" followed by the order id, as the
    // boundary test builds it.
    EXPECT_EQ(today["orders"][0],
              json({{"orderId", "T1"},
                    {"createdAt", wire::detail::iso_date_text(at("2026-12-16", 0, 30))},
                    {"title", "测试商品"},
                    {"email", "a@example.com"},
                    {"num", 1},
                    {"cny", 123.45}}));
    // The unpaid, timed-out and refunded sales placed that day are not listed.
    EXPECT_EQ(today["orders"][1]["orderId"], "T2");
    // This day holds only the 23:59 sale on the 15th.
    EXPECT_EQ(day("2026-12-15")["orders"].size(), 1U);
}

// Describes one placement: utc_ms is when the order was made, and shop_date is the Shanghai day
// that must hold it.
struct Boundary {
    const char* name;
    std::int64_t utc_ms;
    const char* shop_date;
    const char* other_date;  // a neighbouring day that must not hold it
};

void PrintTo(const Boundary& b, std::ostream* os) { *os << b.name; }

class AdminSalesDays : public AdminSalesTest, public ::testing::WithParamInterface<Boundary> {};

// Whatever the machine's zone, the shop's day turns at 16:00 UTC.
TEST_P(AdminSalesDays, OrderBelongsToItsShanghaiDay) {
    const Boundary& b = GetParam();
    // Moves the clock past every case so that a 90-day window covers all of them.
    move_to(1'798'732'800'000 + 3'600'000);  // 2027-01-01 01:00 in Shanghai
    const std::int64_t id = place({.created_at = b.utc_ms});
    const std::string number = "T" + std::to_string(id);

    // With a single order, the trend has exactly one day.
    const json trend = dashboard(90)["trend"];
    ASSERT_EQ(trend.size(), 1U);
    EXPECT_EQ(trend[0]["date"], b.shop_date);
    const json that_day = day(b.shop_date)["orders"];
    ASSERT_EQ(that_day.size(), 1U);
    EXPECT_EQ(that_day[0]["orderId"], number);
    // The neighbouring day shows nothing, so the order is counted in one day only.
    EXPECT_EQ(day(b.other_date)["orders"], json::array());
}

// 2026-12-15 00:00 UTC.
constexpr std::int64_t kDec15Utc = 1'797'292'800'000;
constexpr std::int64_t kHour = 3'600'000;

INSTANTIATE_TEST_SUITE_P(
    AdminCases, AdminSalesDays,
    ::testing::Values(
        Boundary{"LastMillisecondBefore16Utc", kDec15Utc + 16 * kHour - 1, "2026-12-15",
                 "2026-12-16"},
        Boundary{"At16Utc", kDec15Utc + 16 * kHour, "2026-12-16", "2026-12-15"},
        Boundary{"At1630Utc", kDec15Utc + 16 * kHour + 30 * kMinute, "2026-12-16", "2026-12-15"},
        Boundary{"UtcMidnight", kDec15Utc + 24 * kHour, "2026-12-16", "2026-12-17"},
        Boundary{"NewYearInShanghaiOnly", 1'798'732'800'000, "2027-01-01", "2026-12-31"},
        Boundary{"OldYearLastMillisecond", 1'798'732'799'999, "2026-12-31", "2027-01-01"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadInput {
    const char* name;
    const char* path;
    wire::Value input;
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class AdminSalesInput : public AdminSalesTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(AdminSalesInput, IsRefusedAsBadRequest) {
    EXPECT_EQ(staff_refusal(GetParam().path, GetParam().input), "BAD_REQUEST");
}

// These helpers wrap a value as the one member each procedure reads.
wire::Value days(wire::Value v) { return input_object({{"days", std::move(v)}}); }
wire::Value date(const char* text) { return input_object({{"date", wire::Value(text)}}); }

INSTANTIATE_TEST_SUITE_P(
    AdminCases, AdminSalesInput,
    ::testing::Values(BadInput{"FiveDays", "orders.salesDashboard", days(wire::Value(5))},
                      BadInput{"ThirtyOneDays", "orders.salesDashboard", days(wire::Value(31))},
                      BadInput{"DaysAsText", "orders.salesDashboard", days(wire::Value("30"))},
                      BadInput{"FractionalDays", "orders.salesDashboard", days(wire::Value(7.5))},
                      BadInput{"NoDate", "orders.salesByDay", input_object({})},
                      BadInput{"February30", "orders.salesByDay", date("2026-02-30")},
                      BadInput{"ShortMonth", "orders.salesByDay", date("2026-1-01")},
                      BadInput{"DateAndTime", "orders.salesByDay", date("2026-12-16T00:00")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdminSalesTest, WindowDefaultsToThirtyDays) {
    // Counting back from 2026-12-16 as day 1, 2026-11-17 is day 30.
    place({.created_at = at("2026-11-17", 12, 0)});  // the 30th day back
    place({.created_at = at("2026-11-16", 12, 0)});  // the 31st
    // The call is made with no input at all.
    const json answer = wire::to_json(staff_call("orders.salesDashboard", wire::Value()));
    EXPECT_EQ(answer["overview"]["totalOrders"], 1);
    EXPECT_EQ(dashboard(90)["overview"]["totalOrders"], 2);
}

// Records one visitor's report through the presence API at the given time. The position is
// optional.
void visit(store::Database& db, const std::string& id, const std::string& email,
           const std::optional<api::PresencePosition>& position, const std::string& ip,
           std::int64_t when) {
    api::PresenceReport report{id, email, "/", position};
    api::record_presence(db, report, "test", ip, when);
}

TEST_F(AdminSalesTest, PresenceCountsVisitorsHeardWithinTheLiveWindow) {
    const std::int64_t now = shop_.now();
    const api::PresencePosition shanghai{31.2, 121.5, "CN", "上海"};
    const api::PresencePosition us{37.3, -121.9, "US", ""};
    db([&](store::Database& d) {
        visit(d, "v1", "x@example.com", shanghai, "203.0.113.1", now - 10'000);
        // 89'999 ms ago still lies inside the live window.
        visit(d, "v2", "", shanghai, "203.0.113.1", now - 89'999);
        // A visit exactly kPresenceLiveMs ago still counts; v4, one millisecond older, does not.
        visit(d, "v3", "", us, "198.51.100.2", now - shop::kPresenceLiveMs);
        visit(d, "v4", "", us, "198.51.100.3", now - shop::kPresenceLiveMs - 1);
        // A visitor with no position and no IP is reported as unknown.
        visit(d, "v5", "", std::nullopt, "", now);
    });
    const json presence = wire::to_json(staff_call("orders.onlinePresence", wire::Value()));
    // The total of 4 is v1, v2, v3 and v5, and only v1 gave an address. Both Shanghai visitors
    // share one IP, so that IP shows count 2. An IP whose place is empty has no place member.
    EXPECT_EQ(presence, json::parse(R"({
        "available": true, "total": 4, "loggedIn": 1, "anonymous": 3,
        "byCountry": [
          {"country": "CN", "count": 2,
           "ips": [{"ip": "203.0.113.1", "place": "上海", "count": 2}]},
          {"country": "unknown", "count": 1, "ips": [{"ip": "unknown", "count": 1}]},
          {"country": "US", "count": 1, "ips": [{"ip": "198.51.100.2", "count": 1}]}],
        "byEmail": [{"email": "x@example.com", "count": 1}]})"));
}

}  // namespace
}  // namespace lumora::testing
