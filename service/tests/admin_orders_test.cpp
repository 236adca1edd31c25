// The console's order list and its after-sales actions: paging and
// filters, reissue from the stock pools, resend, and the Idempotency-Key
// that makes each action happen once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "admin_orders_fixture.hpp"
#include "wire/js_date.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// The five orders are placed one minute apart, oldest first, so T5 is the newest. Pages of 2 then
// give T5,T4, then T3,T2, then T1 alone.
TEST_F(AdminOrdersTest, ListPagesNewestFirstByCursor) {
    for (int i = 0; i < 5; ++i) {
        place({.created_at = shop_.now() - (5 - i) * kMinute});
    }
    const json first = list({{"limit", wire::Value(2)}});
    ASSERT_EQ(first["rows"].size(), 2U);
    EXPECT_EQ(first["rows"][0]["orderId"], "T5");
    EXPECT_EQ(first["rows"][1]["orderId"], "T4");
    EXPECT_EQ(first["hasMore"], true);
    const json second =
        list({{"limit", wire::Value(2)}, {"beforeId", wire::from_json(first["nextCursor"])}});
    EXPECT_EQ(second["rows"][0]["orderId"], "T3");
    EXPECT_EQ(second["rows"][1]["orderId"], "T2");
    // The cursor also comes back as text.
    const json last =
        list({{"limit", wire::Value(2)}, {"beforeId", wire::Value(second["nextCursor"].dump())}});
    ASSERT_EQ(last["rows"].size(), 1U);
    EXPECT_EQ(last["rows"][0]["orderId"], "T1");
    EXPECT_EQ(last["hasMore"], false);
    EXPECT_TRUE(last["nextCursor"].is_null());
    // A limit of 101 is refused, while 100 is used freely elsewhere, which puts the upper bound at
    // 100.
    EXPECT_EQ(staff_refusal("orders.adminOrderList", input_object({{"limit", wire::Value(101)}})),
              "BAD_REQUEST");
    // A cursor that is not a plain id is refused as a bad request.
    EXPECT_EQ(staff_refusal("orders.adminOrderList",
                            input_object({{"beforeId", wire::Value("4; DROP TABLE orders")}})),
              "BAD_REQUEST");
}

// All three orders share one creation time, and rows[2] is T1, the first placed. Its price is 2 ×
// 1250 fen = 2500 fen, which is 25.0. Only the order placed with usd_cents shows paymentUsd: 300
// cents becomes 3.0.
TEST_F(AdminOrdersTest, RowCarriesTheOrderAsStaffSeeIt) {
    place({.created_at = shop_.now(), .email = "alice@example.com", .num = 2, .unit_fen = 1250});
    place({.created_at = shop_.now(),
           .product_id = 10,
           .variant_id = kVariant,
           .subcategory = "Premium",
           .unit_fen = 2010,
           .usd_cents = 300,
           .payment = "balance",
           .fulfil = "processing"});
    place({.created_at = shop_.now(), .status = 2, .fulfil = std::nullopt});
    const json rows = list({})["rows"];
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[2], json({{"orderId", "T1"},
                             {"email", "alice@example.com"},
                             {"productTitle", "卡密商品"},
                             {"subcategory", "Fresh"},
                             {"num", 2},
                             {"paymentUsd", 0.0},
                             {"price", 25.0},
                             {"status", 3},
                             {"createdAt", wire::detail::iso_date_text(shop_.now())},
                             {"isAccs", false},
                             {"records", json::array()}}));
    // The account order placed as "processing" shows status 1, and only it is flagged isAccs.
    EXPECT_EQ(rows[1]["status"], 1);
    EXPECT_EQ(rows[1]["isAccs"], true);
    EXPECT_EQ(rows[1]["paymentUsd"], 3.0);
    // T3, placed with status 2 and no fulfil value, keeps status 2.
    EXPECT_EQ(rows[0]["status"], 2);
}

struct FilterCase {
    const char* name;
    const char* field;
    const char* value;
    std::vector<std::string> expected;  // order numbers, newest first
};

// Lets gtest print a case by its name.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class AdminOrdersFilter : public AdminOrdersTest,
                          public ::testing::WithParamInterface<FilterCase> {};

TEST_P(AdminOrdersFilter, KeepsOnlyMatchingOrders) {
    // The orders are T1 for alice, T2 for bob on account product 10 with subcategory Premium, and
    // T3 for Alice.W, placed with the default product.
    place({.created_at = shop_.now(), .email = "alice@example.com"});
    place({.created_at = shop_.now(),
           .email = "bob@example.com",
           .product_id = 10,
           .variant_id = kVariant,
           .subcategory = "Premium"});
    place({.created_at = shop_.now(), .email = "Alice.W@example.net"});
    const FilterCase& c = GetParam();
    const json rows = list({{c.field, wire::Value(c.value)}})["rows"];
    std::vector<std::string> numbers;
    for (const json& row : rows) {
        numbers.push_back(row["orderId"].get<std::string>());
    }
    EXPECT_EQ(numbers, c.expected);
}

// The email filter trims its value and matches any part of the address in any case, so " ALICE "
// finds T1 and T3. An order number matches only when whole. The category instagram picks only T2,
// on product 10. A blank value is no filter at all.
INSTANTIATE_TEST_SUITE_P(
    AdminCases, AdminOrdersFilter,
    ::testing::Values(FilterCase{"EmailPartAnyCase", "email", " ALICE ", {"T3", "T1"}},
                      FilterCase{"WholeOrderNumber", "orderId", "T2", {"T2"}},
                      FilterCase{"PartOfOrderNumberIsNoMatch", "orderId", "T", {}},
                      FilterCase{"Platform", "category", "instagram", {"T2"}},
                      FilterCase{"Subcategory", "subcategory", "Fresh", {"T3", "T1"}},
                      FilterCase{"BlankIsNoFilter", "email", "  ", {"T3", "T2", "T1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pool holds k-1 to k-4 and the order takes k-1. A reissue of 2 hands out k-2 and k-3, leaving
// 1 line, and the trimmed note is stored.
TEST_F(AdminOrdersTest, ReissueHandsOutPoolLinesAndMailsThem) {
    const shop::PoolRef pool{1, std::nullopt};
    db([&](store::Database& d) { add_lines(d, pool, "k", 4); });
    const std::string order = paid_order(pool, 1);  // takes k-1
    const std::size_t mails_before = mails().size();

    const Reply done = act("/api/admin/reissue",
                           {{"orderId", order}, {"num", 2}, {"note", " 买家说无效 "}}, "dialog-1");
    EXPECT_EQ(done.status, 200);
    EXPECT_EQ(done.body, json({{"ok", true}}));
    EXPECT_EQ(available(pool), 1);
    const json records = records_of(order);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["status"], "delivered");
    EXPECT_EQ(records[0]["source"], "kami_pool");
    EXPECT_EQ(records[0]["num"], 2);
    EXPECT_EQ(records[0]["operator"], kStaffEmail);
    EXPECT_EQ(records[0]["note"], "买家说无效");
    // Lines handed out together are joined with a newline, each in the "k-N----pwN" form.
    EXPECT_EQ(records[0]["kami"], "k-2----pw2\nk-3----pw3");
    ASSERT_EQ(mails().size(), mails_before + 1);
    EXPECT_NE(mails().front().mail.body.find("k-3----pw3"), std::string::npos);

    // Short stock: a failed record, nothing taken, nothing mailed.
    const Reply short_stock =
        act("/api/admin/reissue", {{"orderId", order}, {"num", 2}}, "dialog-2");
    EXPECT_EQ(short_stock.status, 409);
    EXPECT_EQ(short_stock.body["ok"], false);
    // The refusal quotes the count that is left, 1 here, against the 2 asked for.
    EXPECT_NE(short_stock.body["error"].get<std::string>().find("库存仅剩 1 个"),
              std::string::npos);
    EXPECT_EQ(available(pool), 1);
    EXPECT_EQ(mails().size(), mails_before + 1);
    const json after = records_of(order);
    ASSERT_EQ(after.size(), 2U);
    // Records are kept oldest first, so the new failed record is the second one. It stores the
    // reply's error text and an empty kami.
    EXPECT_EQ(after[1]["status"], "failed");
    EXPECT_EQ(after[1]["error"], short_stock.body["error"]);
    EXPECT_EQ(after[1]["kami"], "");
}

// The pool holds acc-1 and acc-2, and the order takes acc-1. The first reissue takes acc-2 from
// local stock as accs_stock. The second finds no local stock, falls to a direct purchase as
// accs_direct, fails with 409, and that failure is recorded.
TEST_F(AdminOrdersTest, AccountReissueTakesLocalStockThenFailsForLivePurchase) {
    const shop::PoolRef pool{10, kVariant};
    db([&](store::Database& d) { add_lines(d, pool, "acc", 2); });
    const std::string order = paid_order(pool, 1);
    EXPECT_EQ(act("/api/admin/reissue", {{"orderId", order}, {"num", 1}}, "a").status, 200);
    const Reply failed = act("/api/admin/reissue", {{"orderId", order}, {"num", 1}}, "b");
    EXPECT_EQ(failed.status, 409);
    EXPECT_NE(failed.body["error"].get<std::string>().find("供应商"), std::string::npos);
    const json records = records_of(order);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0]["source"], "accs_stock");
    EXPECT_EQ(records[0]["kami"], "acc-2----pw2");
    EXPECT_EQ(records[1]["source"], "accs_direct");
    EXPECT_EQ(records[1]["status"], "failed");
}

// Eight threads send one body under one key at the same time. Every one gets the same success
// answer, but stock is taken once: 10 − 1 for the order − 3 for the reissue leaves 6, with a
// single record.
TEST_F(AdminOrdersTest, RacingRepeatsOfOneKeyHandOutStockOnce) {
    const shop::PoolRef pool{1, std::nullopt};
    db([&](store::Database& d) { add_lines(d, pool, "k", 10); });
    const std::string order = paid_order(pool, 1);
    constexpr int kRacers = 8;
    std::vector<Reply> replies(kRacers);
    std::vector<std::thread> racers;
    for (int i = 0; i < kRacers; ++i) {
        racers.emplace_back([&, i] {
            replies[i] = act("/api/admin/reissue", {{"orderId", order}, {"num", 3}}, "same-dialog");
        });
    }
    for (std::thread& t : racers) {
        t.join();
    }
    for (const Reply& r : replies) {
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, json({{"ok", true}}));
    }
    EXPECT_EQ(available(pool), 10 - 1 - 3);
    EXPECT_EQ(records_of(order).size(), 1U);

    // The key belongs to that request: another one under it is refused.
    const Reply other = act("/api/admin/reissue", {{"orderId", order}, {"num", 1}}, "same-dialog");
    // A different body under a key already used is refused with 422, and no stock moves.
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(available(pool), 6);
}

struct KeyCase {
    const char* name;
    std::optional<std::string> key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class AdminOrdersKey : public AdminOrdersTest, public ::testing::WithParamInterface<KeyCase> {};

// Each unusable key is refused with 400 on both paths before anything happens. Stock stays at 5 −
// 1 = 4, no record is written and no mail is sent.
TEST_P(AdminOrdersKey, ActionsWithoutAUsableKeyAreRefused) {
    const shop::PoolRef pool{1, std::nullopt};
    db([&](store::Database& d) { add_lines(d, pool, "k", 5); });
    const std::string order = paid_order(pool, 1);
    const std::size_t mails_before = mails().size();
    for (const char* path : {"/api/admin/reissue", "/api/admin/resend-kami"}) {
        const Reply reply = post(path, {{"orderId", order}, {"num", 1}}, GetParam().key, token_);
        EXPECT_EQ(reply.status, 400) << path;
        EXPECT_FALSE(reply.body["error"].get<std::string>().empty()) << path;
    }
    EXPECT_EQ(available(pool), 4);
    EXPECT_EQ(records_of(order), json::array());
    EXPECT_EQ(mails().size(), mails_before);
}

INSTANTIATE_TEST_SUITE_P(AdminCases, AdminOrdersKey,
                         ::testing::Values(KeyCase{"Missing", std::nullopt}, KeyCase{"Empty", ""},
                                           KeyCase{"WithSpace", "two words"},
                                           KeyCase{"TooLong", std::string(129, 'k')}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pool holds k-1 and k-2, and the order takes k-1. With no delivered reissue, resend mails the
// original k-1. A reissue of 5 fails because only 1 line is left, so the mode stays original.
// After a reissue of 1 delivers k-2, resend mails only k-2.
TEST_F(AdminOrdersTest, ResendSendsTheLatestDeliveredReissueElseTheOriginal) {
    const shop::PoolRef pool{1, std::nullopt};
    db([&](store::Database& d) { add_lines(d, pool, "k", 2); });
    const std::string order = paid_order(pool, 1);

    const Reply original = act("/api/admin/resend-kami", {{"orderId", order}}, "r1");
    EXPECT_EQ(original.body, json({{"ok", true}, {"mode", "original"}}));
    EXPECT_NE(mails().front().mail.body.find("k-1----pw1"), std::string::npos);

    // A failed reissue has nothing to resend.
    act("/api/admin/reissue", {{"orderId", order}, {"num", 5}}, "fail");
    EXPECT_EQ(act("/api/admin/resend-kami", {{"orderId", order}}, "r2").body["mode"], "original");

    act("/api/admin/reissue", {{"orderId", order}, {"num", 1}}, "ok");
    const std::size_t before = mails().size();
    const Reply reissued = act("/api/admin/resend-kami", {{"orderId", order}}, "r3");
    EXPECT_EQ(reissued.body, json({{"ok", true}, {"mode", "reissue"}}));
    ASSERT_EQ(mails().size(), before + 1);
    EXPECT_NE(mails().front().mail.body.find("k-2----pw2"), std::string::npos);
    EXPECT_EQ(mails().front().mail.body.find("k-1----pw1"), std::string::npos);

    // A repeat of the key answers again without mailing again.
    EXPECT_EQ(act("/api/admin/resend-kami", {{"orderId", order}}, "r3").body, reissued.body);
    EXPECT_EQ(mails().size(), before + 1);
}

// The unpaid order T1 has status 0 and an empty kami, so resend and reissue both refuse it with
// 409. The unknown T9 gives 404. T1 with num 101 or 0 gives 400, not 409, so num must be 1 to 100
// and is checked before the payment state.
TEST_F(AdminOrdersTest, NothingToResendOrReissueForUnpaidOrUnknownOrders) {
    place({.created_at = shop_.now(), .status = 0, .fulfil = std::nullopt, .kami = ""});
    const Reply unpaid_resend = act("/api/admin/resend-kami", {{"orderId", "T1"}}, "a");
    EXPECT_EQ(unpaid_resend.status, 409);
    EXPECT_EQ(unpaid_resend.body["ok"], false);
    EXPECT_EQ(act("/api/admin/reissue", {{"orderId", "T1"}, {"num", 1}}, "b").status, 409);
    EXPECT_EQ(act("/api/admin/reissue", {{"orderId", "T9"}, {"num", 1}}, "c").status, 404);
    EXPECT_EQ(act("/api/admin/reissue", {{"orderId", "T1"}, {"num", 101}}, "d").status, 400);
    EXPECT_EQ(act("/api/admin/reissue", {{"orderId", "T1"}, {"num", 0}}, "e").status, 400);
    EXPECT_EQ(records_of("T1"), json::array());
}

}  // namespace
}  // namespace lumora::testing
