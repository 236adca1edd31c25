// The credential pools, and what keeps two buyers from sharing a line.
#include "shop/stock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rpc/error.hpp"
#include "shop/orders.hpp"
#include "shop_fixture.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

// An order row to hang reservations on.
std::int64_t order_row(store::Database& db, const std::string& number) {
    db.prepare(
          "INSERT INTO orders (order_id, product_id, num, email, price_fen, payment, delivery,"
          " created_at, expires_at) VALUES (?1, 1, 1, 'a@b.cn', 100, '微信', 'instant', 0, 1)")
        .bind_text(1, number)
        .run();
    return db.last_insert_rowid();
}

class StockPool : public ::testing::Test {
protected:
    void SetUp() override {
        store_.with([this](store::Database& db) {
            add_product(db, {.id = 1});
            add_social(db, 2, "Fresh", 1, 1, {{.id = 21, .sell_cents = 50}});
            lines_ = add_lines(db, product_, "acc", 4);
            add_lines(db, variant_, "var", 2);
        });
    }

    store::Store store_ = store::Store::open(":memory:");
    shop::PoolRef product_{1, std::nullopt};
    shop::PoolRef variant_{2, 21};
    std::vector<std::string> lines_;
};

TEST_F(StockPool, ReservesOldestLinesAndDeliversThemOnce) {
    store_.with([&](store::Database& db) {
        const std::int64_t order = order_row(db, "A");
        ASSERT_TRUE(shop::reserve_stock(db, product_, 3, order));
        EXPECT_EQ(shop::available_stock(db, product_), 1);
        EXPECT_EQ(shop::reserved_stock(db, order), 3);

        const std::vector<std::string> delivered = shop::deliver_reserved(db, order);
        EXPECT_EQ(delivered, std::vector<std::string>(lines_.begin(), lines_.begin() + 3));
        EXPECT_TRUE(shop::deliver_reserved(db, order).empty());
        EXPECT_EQ(shop::release_stock(db, order), 0) << "delivered lines never come back";
        EXPECT_EQ(shop::available_stock(db, product_), 1);
    });
}

TEST_F(StockPool, AShortPoolReservesNothing) {
    store_.with([&](store::Database& db) {
        const std::int64_t order = order_row(db, "A");
        EXPECT_FALSE(shop::reserve_stock(db, product_, 5, order));
        EXPECT_EQ(shop::reserved_stock(db, order), 0);
        EXPECT_EQ(shop::available_stock(db, product_), 4);
    });
}

TEST_F(StockPool, ReleasedLinesAreAvailableAgain) {
    store_.with([&](store::Database& db) {
        const std::int64_t order = order_row(db, "A");
        ASSERT_TRUE(shop::reserve_stock(db, product_, 4, order));
        EXPECT_EQ(shop::available_stock(db, product_), 0);
        EXPECT_EQ(shop::release_stock(db, order), 4);
        EXPECT_EQ(shop::available_stock(db, product_), 4);
    });
}

TEST_F(StockPool, AVariantsPoolIsItsOwn) {
    store_.with([&](store::Database& db) {
        EXPECT_EQ(shop::available_stock(db, variant_), 2);
        const std::int64_t order = order_row(db, "A");
        ASSERT_TRUE(shop::reserve_stock(db, variant_, 2, order));
        EXPECT_EQ(shop::deliver_reserved(db, order),
                  (std::vector<std::string>{"var-1----pw1", "var-2----pw2"}));
        EXPECT_EQ(shop::available_stock(db, product_), 4);
    });
}

TEST_F(StockPool, BlankLinesAreNotStock) {
    store_.with([&](store::Database& db) {
        EXPECT_EQ(shop::add_stock(db, product_, {"  ", "", "x----y", "\t\n"}, kT0), 1);
        EXPECT_EQ(shop::available_stock(db, product_), 5);
    });
}

// Buyers on separate connections to one store file race for the last lines:
// exactly as many orders as lines get through, and no line reaches two of
// them.
TEST(StockReservation, ConcurrentBuyersNeverShareOrExceedTheLastLines) {
    constexpr int kBuyers = 8;
    constexpr int kLeft = 3;
    // Each harness opens the same file in a temporary directory, so the buyers race on separate
    // connections, not on one shared handle.
    const TempDir dir;
    const std::string path = (dir.path() / "shop.db").string();
    std::vector<std::unique_ptr<ShopHarness>> buyers;
    for (int i = 0; i < kBuyers; ++i) {
        buyers.push_back(std::make_unique<ShopHarness>(path));
    }
    std::vector<std::string> pool;
    // Only the first harness seeds product 1 with three lines. The others see the rows because
    // they share the file.
    buyers[0]->store().with([&](store::Database& db) {
        add_product(db, {.id = 1});
        pool = add_lines(db, {1, std::nullopt}, "last", kLeft);
    });

    // This counter is atomic because every buyer thread may increment it at once.
    std::atomic<int> refused = 0;
    // Each thread writes only its own slot, so no lock is needed. A slot left empty after the join
    // marks a refused buyer.
    std::vector<std::string> placed(kBuyers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kBuyers; ++i) {
        // The index is captured by value so each thread keeps its own buyer. Everything else is
        // captured by reference and outlives the threads, because they are joined below.
        threads.emplace_back([&, i] {
            try {
                const wire::Value answer = buyers[i]->call(
                    "orders.create", wechat_request(1, 1, "b" + std::to_string(i) + "@qq.com"));
                placed[i] = answer.find("order_id")->as_text();
            } catch (const rpc::Error& e) {
                // Only a BadRequest refusal counts as running out of stock. Any other error code
                // fails the test, though it is still counted.
                EXPECT_EQ(e.code(), rpc::Code::BadRequest) << e.what();
                ++refused;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }

    // The count is read only after every thread has joined.
    EXPECT_EQ(refused, kBuyers - kLeft);
    std::multiset<std::string> delivered;
    buyers[0]->store().with([&](store::Database& db) {
        // Each placed order is paid and its delivered line collected. A multiset keeps duplicates,
        // so a line sold twice would show up as an extra copy and fail the comparison against the
        // pool.
        for (const std::string& order_id : placed) {
            if (order_id.empty()) {
                continue;
            }
            ASSERT_EQ(shop::pay_order(db, order_id, kT0 + 1, {}), shop::PayOutcome::Paid);
            delivered.insert(shop::find_order(db, order_id)->kami);
        }
    });
    EXPECT_EQ(delivered, std::multiset<std::string>(pool.begin(), pool.end()));
}

}  // namespace
}  // namespace lumora::testing
