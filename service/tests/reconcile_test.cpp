// Reconciling direct orders: sell against supplier cost per order, the
// summary over the whole filter, the filters, and the supplier purchases
// behind one order.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "admin_console_fixture.hpp"
#include "wire/js_date.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

constexpr std::int64_t kPoolVariant = 101;
constexpr std::int64_t kDirectVariant = 102;

class ReconcileTest : public ConsoleTest {
protected:
    ReconcileTest() {
        db([&](store::Database& d) {
            add_product(d, {.id = 1});
            add_social(d, 10, "Fresh", 1, 1,
                       {{.id = kPoolVariant, .sell_cents = 300},
                        {.id = kDirectVariant, .sell_cents = 500}});
        });
        make_direct(kDirectVariant);
    }

    std::int64_t direct(std::int64_t created_at, const std::string& payment, std::int64_t fen,
                        std::int64_t usd_cents, const std::string& fulfil = "delivered") {
        return place({.created_at = created_at,
                      .product_id = 10,
                      .variant_id = kDirectVariant,
                      .unit_fen = fen,
                      .usd_cents = usd_cents,
                      .payment = payment,
                      .fulfil = fulfil});
    }

    void purchase(std::optional<std::int64_t> order_ref, const std::string& number,
                  std::int64_t total_cents, const std::string& status) {
        db([&](store::Database& d) {
            store::Statement insert = d.prepare(
                "INSERT INTO supplier_orders (order_ref, accs_order_id, account_email,"
                " account_balance_cents, account_status, partner_id, quantity, unit_price_cents,"
                " total_price_cents, paid_network, status, delivered_at, crypto_currency,"
                " crypto_amount, created_at) VALUES (?1, ?2, 'desk@supplier.example', 12345, 1,"
                " 7, 1, ?3, ?3, 'trc20', ?4, ?5, 'usdttrc20', '12.5', ?5)");
            order_ref ? insert.bind_int(1, *order_ref) : insert.bind_null(1);
            insert.bind_text(2, number)
                .bind_int(3, total_cents)
                .bind_text(4, status)
                .bind_int(5, shop_.now())
                .run();
        });
    }

    void snapshot(std::int64_t order_ref, std::int64_t cost, const std::string& number) {
        db([&](store::Database& d) {
            d.prepare(
                 "INSERT INTO purchase_snapshots (order_ref, cost_usd_cents, supplier_order_no,"
                 " created_at) VALUES (?1, ?2, ?3, 0)")
                .bind_int(1, order_ref)
                .bind_int(2, cost)
                .bind_text(3, number)
                .run();
        });
    }

    // Five direct orders around the shop's midnight, and orders that are
    // not direct or not paid.
    void place_month() {
        d1_ = direct(at("2026-12-10", 12, 0), "微信", 6700, 0);  // $10 at 6.7
        snapshot(d1_, 700, "AM1");
        purchase(std::nullopt, "AM1", 700, "delivered");  // its link was overwritten
        d2_ = direct(at("2026-12-12", 12, 0), "balance", 13400, 2000);
        snapshot(d2_, 1500, "AM2");
        purchase(d2_, "AM2", 1500, "delivered");
        d3_ = direct(at("2026-12-14", 12, 0), "crypto", 20100, 3000);
        purchase(d3_, "AM3", 2600, "paid");
        purchase(d3_, "AM3-retry", 9900, "failed");
        d4_ = direct(at("2026-12-16", 0, 30), "onchain", 3350, 500, "processing");
        purchase(d4_, "AM4", 400, "pending");
        d5_ = direct(at("2026-12-15", 23, 59), "微信", 13400, 0, "refunded");
        place(
            {.created_at = at("2026-12-15", 12, 0), .product_id = 10, .variant_id = kPoolVariant});
        place({.created_at = at("2026-12-15", 12, 0)});
        place({.created_at = at("2026-12-15", 12, 0),
               .product_id = 10,
               .variant_id = kDirectVariant,
               .status = 0,
               .fulfil = std::nullopt});
    }

    json list(std::vector<std::pair<std::string, wire::Value>> input) {
        return wire::to_json(staff_call("reconcile.list", input_object(std::move(input))));
    }

    json detail(std::int64_t id) {
        return wire::to_json(
            staff_call("reconcile.detail", input_object({{"orderId", wire::Value(id)}})));
    }

    std::int64_t d1_ = 0, d2_ = 0, d3_ = 0, d4_ = 0, d5_ = 0;
};

TEST_F(ReconcileTest, SummaryCoversTheWholeFilterAndPagesAddUpToIt) {
    place_month();
    const json first = list({{"limit", wire::Value(2)}});
    EXPECT_EQ(
        first["summary"],
        json({{"orderCount", 5}, {"sellTotal", 85.0}, {"costTotal", 48.0}, {"profitTotal", 12.0}}));
    std::vector<json> items(first["items"].begin(), first["items"].end());
    json page = first;
    while (page.contains("nextCursor")) {
        page = list({{"limit", wire::Value(2)}, {"cursor", wire::from_json(page["nextCursor"])}});
        EXPECT_FALSE(page.contains("summary"));
        items.insert(items.end(), page["items"].begin(), page["items"].end());
    }
    ASSERT_EQ(items.size(), 5U);
    std::vector<std::int64_t> ids;
    std::int64_t sell = 0, cost = 0, profit = 0;
    for (const json& item : items) {
        ids.push_back(item["id"].get<std::int64_t>());
        sell += std::llround(item["sellUsd"].get<double>() * 100);
        cost += std::llround(item.value("costUsd", 0.0) * 100);
        profit += std::llround(item.value("profitUsd", 0.0) * 100);
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{d5_, d4_, d3_, d2_, d1_}));
    EXPECT_EQ(sell, 8500);
    EXPECT_EQ(cost, 4800);
    EXPECT_EQ(profit, 1200);
}

TEST_F(ReconcileTest, RowShowsSellCostProfitAndTheSupplierOrder) {
    place_month();
    const json items = list({})["items"];
    ASSERT_EQ(items.size(), 5U);
    EXPECT_EQ(items[2],
              json({{"id", d3_},
                    {"orderId", "T" + std::to_string(d3_)},
                    {"email", "buyer@example.com"},
                    {"productTitle", "批量账号"},
                    {"num", 1},
                    {"paymentType", "nowpayments"},
                    {"fulfillStatus", "delivered"},
                    {"sellUsd", 30.0},
                    {"costUsd", 26.0},
                    {"profitUsd", 4.0},
                    {"accsPlatformOrder", "AM3"},
                    {"createdAt", wire::detail::iso_date_text(at("2026-12-14", 12, 0))}}));
    // Sourcing has not been paid for yet: no cost, no profit.
    EXPECT_FALSE(items[1].contains("costUsd"));
    EXPECT_FALSE(items[1].contains("profitUsd"));
    EXPECT_EQ(items[1]["sellUsd"], 5.0);
    EXPECT_EQ(items[4]["accsPlatformOrder"], "AM1");
    EXPECT_EQ(items[4]["sellUsd"], 10.0);
}

struct FilterCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> filter;
    std::vector<int> expected;  // 1 to 5 for d1_ to d5_, newest first
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class ReconcileFilter : public ReconcileTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ReconcileFilter, ListAndSummaryKeepTheSameOrders) {
    place_month();
    const std::int64_t ids[] = {0, d1_, d2_, d3_, d4_, d5_};
    std::vector<std::pair<std::string, wire::Value>> input;
    for (const auto& [field, value] : GetParam().filter) {
        input.emplace_back(field, wire::Value(value));
    }
    const json page = list(input);
    std::vector<std::int64_t> got;
    for (const json& item : page["items"]) {
        got.push_back(item["id"].get<std::int64_t>());
    }
    std::vector<std::int64_t> expected;
    for (const int n : GetParam().expected) {
        expected.push_back(ids[n]);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(page["summary"]["orderCount"], expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    ReconcileCases, ReconcileFilter,
    ::testing::Values(FilterCase{"Everything", {}, {5, 4, 3, 2, 1}},
                      FilterCase{"WeChat", {{"channel", "weixin"}}, {5, 1}},
                      FilterCase{"OnChain", {{"channel", "onchain"}}, {4}},
                      FilterCase{"Refunded", {{"fulfillStatus", "refunded"}}, {5}},
                      // 00:30 in Shanghai on the 16th is still the 15th in UTC.
                      FilterCase{"FromTheSixteenth", {{"from", "2026-12-16"}}, {4}},
                      FilterCase{"ToTheFifteenth", {{"to", "2026-12-15"}}, {5, 3, 2, 1}},
                      FilterCase{"OneDay", {{"from", "2026-12-12"}, {"to", "2026-12-12"}}, {2}},
                      FilterCase{"DeliveredByBalance",
                                 {{"channel", "balance"}, {"fulfillStatus", "delivered"}},
                                 {2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReconcileTest, UnknownFilterValuesAreRefused) {
    for (const auto& [field, value] :
         std::vector<std::pair<std::string, std::string>>{{"channel", "paypal"},
                                                          {"fulfillStatus", "lost"},
                                                          {"from", "2026/12/01"},
                                                          {"to", "2026-13-01"},
                                                          {"cursor", "-1"}}) {
        EXPECT_EQ(staff_refusal("reconcile.list", input_object({{field, wire::Value(value)}})),
                  "BAD_REQUEST")
            << field;
    }
}

TEST_F(ReconcileTest, DetailFindsPurchasesByLinkAndBySnapshot) {
    place_month();
    const json lost_link = detail(d1_);
    EXPECT_EQ(lost_link["snapshot"], json({{"costUsd", 7.0}, {"supplierOrderNo", "AM1"}}));
    ASSERT_EQ(lost_link["supplierOrders"].size(), 1U);
    json purchase = lost_link["supplierOrders"][0];
    purchase.erase("id");
    EXPECT_EQ(
        purchase,
        json({{"linkType", "snapshot"},
              {"accsOrderId", "AM1"},
              {"account", {{"email", "desk@supplier.example"}, {"balance", 123.45}, {"status", 1}}},
              {"partnerId", 7},
              {"quantity", 1},
              {"unitPrice", 7.0},
              {"totalPrice", 7.0},
              {"paidNetwork", "trc20"},
              {"status", "delivered"},
              {"deliveredAt", wire::detail::iso_date_text(shop_.now())},
              {"cryptoCurrency", "usdttrc20"},
              {"cryptoAmount", 12.5}}));

    // Linked both ways, the purchase is listed once, as live.
    const json linked = detail(d2_);
    ASSERT_EQ(linked["supplierOrders"].size(), 1U);
    EXPECT_EQ(linked["supplierOrders"][0]["linkType"], "live");

    const json no_snapshot = detail(d3_);
    EXPECT_FALSE(no_snapshot.contains("snapshot"));
    EXPECT_EQ(no_snapshot["supplierOrders"].size(), 2U);
}

TEST_F(ReconcileTest, DetailTakesTheInternalIdOfADirectOrderOnly) {
    place_month();
    const std::int64_t pool_order = d5_ + 1;
    EXPECT_EQ(
        staff_refusal("reconcile.detail", input_object({{"orderId", wire::Value(pool_order)}})),
        "NOT_FOUND");
    EXPECT_EQ(staff_refusal("reconcile.detail", input_object({{"orderId", wire::Value(9999)}})),
              "NOT_FOUND");
    EXPECT_EQ(staff_refusal("reconcile.detail",
                            input_object({{"orderId", wire::Value("T" + std::to_string(d1_))}})),
              "BAD_REQUEST");
}

}  // namespace
}  // namespace lumora::testing
