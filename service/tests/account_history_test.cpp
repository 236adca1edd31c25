// The customer's own lists: the ledger and the order history, newest first
// and paged by cursor.
#include "shop/account_history.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shop/customers.hpp"
#include "shop/ledger.hpp"
#include "shop/orders.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {
namespace {

// Each test gets a fresh harness. Ann has one live session. Product 1 has 40 lines in stock, and
// product 2 has 2 lines and is deleted by one test.
class AccountHistory : public ::testing::Test {
protected:
    template <class F>
    auto db(F&& f) {
        // Runs `f` inside the store's `with` and hands back whatever `f` returns.
        return shop_.store().with(std::forward<F>(f));
    }

    void SetUp() override {
        db([&](store::Database& d) {
            ann_ = shop::ensure_customer(d, "ann@example.com", kT0).id;
            token_ = shop::create_session(d, ann_, kT0);
            add_product(d, {.id = 1, .title = "Gmail 新号", .title_en = "Gmail fresh"});
            add_lines(d, {1, std::nullopt}, "acc", 40);
            add_product(d, {.id = 2, .title = "已下架"});
            add_lines(d, {2, std::nullopt}, "gone", 2);
        });
    }

    // Every page of a list, asked for `limit` at a time; each page's items.
    std::vector<std::vector<wire::Value>> all_pages(const std::string& path, double limit) {
        std::vector<std::vector<wire::Value>> pages;
        wire::Value cursor(nullptr);
        // The 100-page guard stops a cursor that never becomes null from looping forever. The test
        // then fails through ADD_FAILURE.
        for (int guard = 0; guard < 100; ++guard) {
            std::vector<std::pair<std::string, wire::Value>> members{
                {"sessionToken", wire::Value(token_)}, {"limit", wire::Value(limit)}};
            // The first request carries no cursor. Each later one passes back the previous page's
            // nextCursor exactly as received.
            if (!cursor.is(wire::Kind::Null)) {
                members.emplace_back("cursor", cursor);
            }
            const wire::Value page = shop_.call(path, input_object(members));
            pages.push_back(page.find("items")->items());
            cursor = *page.find("nextCursor");
            if (cursor.is(wire::Kind::Null)) {
                return pages;
            }
            // Any cursor other than the final null must be a string.
            EXPECT_TRUE(cursor.is(wire::Kind::String));
        }
        ADD_FAILURE() << "the pages never ended";
        return pages;
    }

    // Flattens the pages into one list of `id`s, in the order they were served.
    static std::vector<double> ids(const std::vector<std::vector<wire::Value>>& pages) {
        std::vector<double> out;
        for (const auto& page : pages) {
            for (const wire::Value& item : page) {
                out.push_back(item.find("id")->as_number());
            }
        }
        return out;
    }

    std::string place(const std::string& email, std::optional<std::int64_t> customer,
                      std::int64_t at, std::int64_t product = 1) {
        // A guest order when `customer` is empty. It is priced at 990 fen, which the API reports
        // as 9.9, and lives for 15 minutes. The function returns the new order's number.
        shop::NewOrder order;
        order.pool = {product, std::nullopt};
        order.email = email;
        order.customer_id = customer;
        order.unit_fen = 990;
        order.payment = "微信";
        order.lifetime_ms = 15 * kMinute;
        return db([&](store::Database& d) { return shop::create_order(d, order, at); })->order_id;
    }

    ShopHarness shop_;
    std::int64_t ann_ = 0;
    std::string token_;
};

TEST_F(AccountHistory, LedgerPagesHoldEveryRowOnceNewestFirst) {
    // 23 movements, three at a time sharing a moment, so ties need the id.
    std::vector<double> expected;
    db([&](store::Database& d) {
        for (int i = 0; i < 23; ++i) {
            // Rows with i = 3, 7, 11, 15 and 19 are purchases of -100. The other 18 are recharges
            // of +300. Every even i carries a memo.
            const std::int64_t delta = i % 4 == 3 ? -100 : 300;
            shop::move_balance(
                d,
                {ann_, i % 4 == 3 ? "purchase" : "recharge", delta,
                 i % 2 == 0 ? std::optional<std::string>("备注") : std::nullopt, std::nullopt},
                kT0 + (i / 3) * 1000);
            // Inserting at the front makes `expected` hold the ids newest first.
            expected.insert(expected.begin(), static_cast<double>(d.last_insert_rowid()));
        }
    });
    // Limits of 1 and 5 need several pages, 23 fits the rows exactly, and 50 exceeds them. Every
    // limit must yield the same sequence of ids.
    for (const double limit : {1.0, 5.0, 23.0, 50.0}) {
        const auto pages = all_pages("account.ledger", limit);
        EXPECT_EQ(ids(pages), expected) << "limit " << limit;
        EXPECT_EQ(pages.front().size(), std::min<std::size_t>(23, static_cast<std::size_t>(limit)));
    }

    const wire::Value newest = all_pages("account.ledger", 50).front().front();
    // Row 22 has 22 % 4 = 2, making it a recharge, and 22 is even, so it has the memo.
    EXPECT_EQ(newest.find("type")->as_text(), "recharge");  // i = 22
    EXPECT_DOUBLE_EQ(newest.find("delta")->as_number(), 3.0);
    // 18 recharges of 300 and 5 purchases of 100 give 4900 fen, which is 49.0.
    EXPECT_DOUBLE_EQ(newest.find("balanceAfter")->as_number(), (17 * 300 - 5 * 100 + 300) / 100.0);
    EXPECT_EQ(newest.find("memo")->as_text(), "备注");
    // Row 22 was written at kT0 + 7 * 1000 ms.
    EXPECT_EQ(newest.find("createdAt")->as_text(), "2025-06-15T15:06:47.000Z");
    EXPECT_EQ(shop_.call("account.me", input_object({{"sessionToken", wire::Value(token_)}}))
                  .find("balance")
                  ->as_number(),
              newest.find("balanceAfter")->as_number());
}

// Six rows are written at kT0 through kT0+5 and the first page takes the three newest. A row
// written after that at kT0+100 is newer than anything paged. The second page must still give
// exactly the remaining three and then end, because the cursor marks the last row seen, not an
// offset.
TEST_F(AccountHistory, RowsWrittenBetweenPagesNeitherRepeatNorShiftOthers) {
    db([&](store::Database& d) {
        for (int i = 0; i < 6; ++i) {
            shop::move_balance(d, {ann_, "adjust", 100, std::nullopt, std::nullopt}, kT0 + i);
        }
    });
    const auto page = [&](const std::optional<std::string>& cursor) {
        std::vector<std::pair<std::string, wire::Value>> members{
            {"sessionToken", wire::Value(token_)}, {"limit", wire::Value(3)}};
        if (cursor) {
            members.emplace_back("cursor", wire::Value(*cursor));
        }
        return shop_.call("account.ledger", input_object(members));
    };
    const wire::Value first = page(std::nullopt);
    db([&](store::Database& d) {
        shop::move_balance(d, {ann_, "adjust", 100, std::nullopt, std::nullopt}, kT0 + 100);
    });
    const wire::Value second = page(first.find("nextCursor")->as_text());
    std::set<double> seen;
    for (const wire::Value* p : {&first, &second}) {
        for (const wire::Value& item : p->find("items")->items()) {
            EXPECT_TRUE(seen.insert(item.find("id")->as_number()).second);
        }
    }
    EXPECT_EQ(seen.size(), 6U);
    EXPECT_TRUE(second.find("nextCursor")->is(wire::Kind::Null));
}

TEST_F(AccountHistory, MyOrdersAreTheAddressesAndTheSignedInPurchases) {
    // Ann's orders are those whose address matches hers in any case, plus those placed while she
    // was signed in, whatever their address.
    const std::vector<std::string> mine{
        place("ann@example.com", std::nullopt, kT0),      // before signing up
        place("ANN@Example.com", std::nullopt, kT0 + 1),  // the address in another case
        place("gift@example.com", ann_, kT0 + 1),         // signed in, for someone else
        place("ann@example.com", ann_, kT0 + 2),
        place("ann@example.com", ann_, kT0 + 3, 2),  // its product goes away
    };
    place("bo@example.com", std::nullopt, kT0 + 4);
    // Bo's orders stay out, including the one tied to a different customer id.
    place("bo@example.com", ann_ + 1, kT0 + 5);
    db([](store::Database& d) { d.execute("DELETE FROM products WHERE id = 2"); });

    const auto pages = all_pages("account.myOrders", 2);
    std::vector<std::string> numbers;
    for (const auto& p : pages) {
        EXPECT_LE(p.size(), 2U);
        for (const wire::Value& item : p) {
            numbers.push_back(item.find("order_id")->as_text());
        }
    }
    // mine[2] and mine[1] share kT0+1. The later-placed order comes first, so ties fall back to
    // the id.
    EXPECT_EQ(numbers, (std::vector<std::string>{mine[4], mine[3], mine[2], mine[1], mine[0]}));

    // The newest order, mine[4], lost its product when product 2 was deleted. Its product fields
    // then come back as empty strings rather than missing.
    const wire::Value& gone = pages[0][0];
    const wire::Value& product = *gone.find("product");
    EXPECT_EQ(product.find("title")->as_text(), "");
    EXPECT_EQ(product.find("title_en")->as_text(), "");
    EXPECT_EQ(product.find("pay_type")->as_text(), "");
    const wire::Value& kept = *pages[0][1].find("product");
    EXPECT_EQ(kept.find("title")->as_text(), "Gmail 新号");
    EXPECT_EQ(kept.find("title_en")->as_text(), "Gmail fresh");
    EXPECT_EQ(kept.find("pay_type")->as_text(), "自动发货");

    const wire::Value& item = pages[0][1];
    EXPECT_EQ(item.find("email")->as_text(), "ann@example.com");
    EXPECT_EQ(item.find("num")->as_number(), 1);
    // A unit price of 990 fen is reported as 9.9.
    EXPECT_DOUBLE_EQ(item.find("price")->as_number(), 9.9);
    EXPECT_EQ(item.find("paymentUsd")->as_number(), 0);
    EXPECT_EQ(item.find("status")->as_number(), 0);
    EXPECT_EQ(item.find("kami")->as_text(), "");
    EXPECT_TRUE(item.find("fulfill_status")->is(wire::Kind::Null));
    EXPECT_EQ(item.find("payment")->as_text(), "微信");
    // mine[3] was placed at kT0+2, which shows as the .002 milliseconds.
    EXPECT_EQ(item.find("createdAt")->as_text(), "2025-06-15T15:06:40.002Z");
    EXPECT_TRUE(item.find("id")->is(wire::Kind::Number));
}

TEST_F(AccountHistory, LimitsAreBroughtIntoRangeAndBadInputRefused) {
    db([&](store::Database& d) {
        // 55 rows, so the cap of 50 can be observed on the first page.
        for (int i = 0; i < 55; ++i) {
            shop::move_balance(d, {ann_, "adjust", 1, std::nullopt, std::nullopt}, kT0 + i);
        }
    });
    const auto first_page = [&](const wire::Value& limit) {
        return shop_
            .call("account.ledger",
                  input_object({{"sessionToken", wire::Value(token_)}, {"limit", limit}}))
            .find("items")
            ->items()
            .size();
    };
    // Limits of zero and below are raised to 1. 2.9 is cut down to 2. 500 and 1e300 are held to
    // 50.
    EXPECT_EQ(first_page(wire::Value(0)), 1U);
    EXPECT_EQ(first_page(wire::Value(-7)), 1U);
    EXPECT_EQ(first_page(wire::Value(2.9)), 2U);
    EXPECT_EQ(first_page(wire::Value(500)), 50U);
    EXPECT_EQ(first_page(wire::Value(1e300)), 50U);

    const auto refusal = [&](const std::string& path, const wire::Value& cursor,
                             const std::string& token) {
        return shop_
            .refusal(path, input_object({{"sessionToken", wire::Value(token)},
                                         {"limit", wire::Value(5)},
                                         {"cursor", cursor}}))
            .code;
    };
    // Both lists refuse cursors that are not strings or that do not parse. A missing or unknown
    // session token is UNAUTHORIZED instead.
    for (const std::string path : {"account.ledger", "account.myOrders"}) {
        EXPECT_EQ(refusal(path, wire::Value("not-a-cursor"), token_), "BAD_REQUEST") << path;
        EXPECT_EQ(refusal(path, wire::Value("12.x"), token_), "BAD_REQUEST") << path;
        EXPECT_EQ(refusal(path, wire::Value(12), token_), "BAD_REQUEST") << path;
        EXPECT_EQ(refusal(path, wire::Value(), ""), "UNAUTHORIZED") << path;
        EXPECT_EQ(refusal(path, wire::Value(), std::string(64, 'f')), "UNAUTHORIZED") << path;
    }
}

}  // namespace
}  // namespace lumora::testing
