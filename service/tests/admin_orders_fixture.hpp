// The console tests over real HTTP: the console fixture with the service
// running, a small catalogue, paid orders drawn from its pools, and the
// plain paths called with or without a staff token and an Idempotency-Key.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "admin_console_fixture.hpp"
#include "running_service.hpp"
#include "shop/mail.hpp"
#include "shop/orders.hpp"

namespace lumora::testing {

// The variant id of the account product the constructor adds. Tests use it both as a pool's
// variant and in the orders they place on product 10.
inline constexpr std::int64_t kVariant = 101;

// A status of 0 and a null body mean the request never got an answer, because post then returns an
// empty Reply.
struct Reply {
    int status = 0;
    nlohmann::json body;
};

// The HTTP service runs over the same store, router and runtime as the console fixture. Writes
// made through HTTP actions are therefore seen by staff_call, db and the helpers below, and the
// other way round.
class AdminOrdersTest : public ConsoleTest {
protected:
    AdminOrdersTest()
        : service_(std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), false)) {
        // Product 1 is the card-key product whose title appears in list rows. Product 10 is the
        // account product, with subcategory Premium and variant kVariant selling at 300 cents.
        db([&](store::Database& d) {
            add_product(d, {.id = 1, .title = "卡密商品"});
            add_social(d, 10, "Premium", 1, 1, {{.id = kVariant, .sell_cents = 300}});
        });
    }

    // A paid, delivered order drawing from the pool.
    std::string paid_order(const shop::PoolRef& pool, std::int64_t num) {
        // The order is created and then paid at shop_.now(). Tests see paying take lines from the
        // pool: a pool of 5 lines holds 4 after one order of 1. The fixed email is the address
        // mails() reads.
        return db([&](store::Database& d) {
            shop::NewOrder o;
            o.pool = pool;
            o.num = num;
            o.email = "buyer@example.com";
            o.unit_fen = 990;
            o.payment = "微信";
            o.lifetime_ms = 15 * kMinute;
            const std::optional<shop::Order> created = shop::create_order(d, o, shop_.now());
            EXPECT_TRUE(created.has_value());
            shop::pay_order(d, created->order_id, shop_.now(), {});
            return created->order_id;
        });
    }

    // A header is added only when its value is given, so tests can leave out the token, the key,
    // or both. The body is parsed without exceptions, so a reply that is not JSON becomes a
    // discarded value instead of throwing.
    Reply post(const std::string& path, const nlohmann::json& body,
               const std::optional<std::string>& key, const std::optional<std::string>& token) {
        httplib::Headers headers;
        if (token) {
            headers.emplace("Authorization", "Bearer " + *token);
        }
        if (key) {
            headers.emplace("Idempotency-Key", *key);
        }
        const httplib::Result result =
            service_->client().Post(path, headers, body.dump(), "application/json");
        EXPECT_TRUE(result);
        if (!result) {
            return {};
        }
        return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
    }

    // Sends with the fixture's staff token_ and the given Idempotency-Key.
    Reply act(const std::string& path, const nlohmann::json& body, const std::string& key) {
        return post(path, body, key, token_);
    }

    nlohmann::json list(std::vector<std::pair<std::string, wire::Value>> input) {
        return wire::to_json(staff_call("orders.adminOrderList", input_object(std::move(input))));
    }

    // Filters on the exact order id with a limit of 1. A missing order fails the size check and
    // yields an empty array, so callers can still compare the result.
    nlohmann::json records_of(const std::string& order_id) {
        const nlohmann::json rows =
            list({{"orderId", wire::Value(order_id)}, {"limit", wire::Value(1)}})["rows"];
        EXPECT_EQ(rows.size(), 1U);
        return rows.empty() ? nlohmann::json::array() : rows[0]["records"];
    }

    std::int64_t available(const shop::PoolRef& pool) {
        return db([&](store::Database& d) { return shop::available_stock(d, pool); });
    }

    // Reads the latest 50 mails to the buyer. Tests read front() as the most recent mail.
    std::vector<shop::OutboxMail> mails() {
        return db([](store::Database& d) { return shop::recent_mail(d, "buyer@example.com", 50); });
    }

    std::unique_ptr<RunningService> service_;
};

}  // namespace lumora::testing
