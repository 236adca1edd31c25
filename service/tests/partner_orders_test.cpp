// The partner marketplace's order path and the stand-in's payment page, over
// real HTTP.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "running_service.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {
namespace {

// Listing 9 at $1.25 with 40 units, whose title would be markup if it were
// not escaped; and social variant 501 with 3 lines in the pool.
class PartnerService {
public:
    // Seeds the store before `RunningService` starts, so every request sees these rows. Listing 9
    // has stock 40 and a 125-cent price, and its title holds `<`, `>`, `&` and `"` for the
    // escaping checks. `demo` is passed straight to the service; the tests show it decides whether
    // the payment page carries a pay form.
    explicit PartnerService(bool demo) {
        shop_.store().with([](store::Database& db) {
            db.prepare(
                  "INSERT INTO partner_products (id, title, total_stock, min_price_cents)"
                  " VALUES (9, '<script>alert(1)</script> & \"Aged\"', 40, 125)")
                .run();
            // Variant 501 gets 3 pool lines from the next call, which is the stock the
            // supply-check test expects for it.
            add_social(db, 5, "Fresh", 1, 1, {{.id = 501, .sell_cents = 150}});
            add_lines(db, {5, 501}, "ig", 3);
        });
        service_ = std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), demo);
    }

    // Each call asks the running service for a client, so callers never hold one across requests.
    httplib::Client client() const { return service_->client(); }

    // Posts the order as JSON; `headers` is how the idempotency test sends its key.
    httplib::Result order(const nlohmann::json& body, const httplib::Headers& headers = {}) const {
        return client().Post("/api/accsmarket/order", headers, body.dump(), "application/json");
    }

    // Reads column 0 of the first row after one step, so the query must yield a row. It serves
    // both `COUNT(*)` queries and the read of `total_stock`.
    std::int64_t count(const std::string& sql) {
        return shop_.store().with([&](store::Database& db) {
            store::Statement query = db.prepare(sql);
            query.step();
            return query.column_int(0);
        });
    }

    // The tests expect this origin as the prefix of `paymentUrl` and as the only `Origin` the demo
    // pay button accepts.
    std::string origin() { return shop_.runtime().service_origin; }

private:
    // Declared before `service_`, so it is built first and destroyed last; `service_` is built
    // from its store, router and runtime.
    ShopHarness shop_;
    std::unique_ptr<RunningService> service_;
};

// With the default quantity 2 at 125 cents, the page must show $2.50. The mixed-case email should
// come back lowercased on the page.
nlohmann::json request(std::int64_t quantity = 2) {
    return {{"productId", 9},
            {"quantity", quantity},
            {"email", "Buyer@Example.com"},
            {"paymentSystem", "104"}};
}

// The path of a payment address on the service.
std::string pay_path(const httplib::Result& created) {
    // Keeps everything from the first `/api/` onward, dropping the origin so the service's own
    // client can fetch it. If `/api/` is absent, `find` yields `npos` and `substr` throws
    // `std::out_of_range`.
    const std::string url = nlohmann::json::parse(created->body).at("paymentUrl");
    return url.substr(url.find("/api/"));
}

// The order answers a 24-character id and a payment URL on the service's own origin. The page must
// be UTF-8 HTML under a restrictive CSP, showing the total, the payment name, the lowercased email
// and the escaped title.
TEST(PartnerOrder, AnswersAPaymentPageOnTheServiceItself) {
    PartnerService service(false);
    const httplib::Result created = service.order(request());
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200) << created->body;
    const nlohmann::json answer = nlohmann::json::parse(created->body);
    const std::string id = answer.at("orderId");
    EXPECT_EQ(id.size(), 24U);
    EXPECT_EQ(answer.at("paymentUrl"), service.origin() + "/api/accsmarket/pay/" + id);

    const httplib::Result page = service.client().Get(pay_path(created));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string policy = page->get_header_value("Content-Security-Policy");
    EXPECT_TRUE(policy.starts_with("default-src 'none'; style-src 'sha256-")) << policy;
    EXPECT_NE(policy.find("form-action 'self'"), std::string::npos);
    EXPECT_NE(page->body.find("$2.50"), std::string::npos);
    EXPECT_NE(page->body.find("USDT TRC20"), std::string::npos);
    EXPECT_NE(page->body.find("buyer@example.com"), std::string::npos);
    // Outside text stays text.
    EXPECT_EQ(page->body.find("<script"), std::string::npos);
    // Expects the seeded title with each `<`, `>`, `&` and `"` turned into its entity, proving the
    // page never inserts it raw.
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Aged&quot;"),
              std::string::npos);
    // Without --demo nothing on the page pays, and no path does either.
    EXPECT_EQ(page->body.find("<form"), std::string::npos);
    // Outside demo mode the pay path takes no POST at all, so it answers 405.
    const httplib::Result pay =
        service.client().Post(pay_path(created), "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->status, 405);
    // An id of the right length that was never issued answers 404.
    EXPECT_EQ(service.client().Get("/api/accsmarket/pay/" + std::string(24, 'Z'))->status, 404);
}

// Demo mode: the form posts back to the page's own path. A POST whose `Origin` is foreign is
// refused with 403 and pays nothing. A POST from the service's origin answers 303 back to the
// page, marks one order paid and takes 3 from stock 40, leaving 37.
TEST(PartnerOrder, TheDemoPageHasAPayButtonThatOnlyItsOwnOriginMayPress) {
    PartnerService service(true);
    const httplib::Result created = service.order(request(3));
    ASSERT_TRUE(created);
    const std::string path = pay_path(created);
    const std::string page = service.client().Get(path)->body;
    EXPECT_NE(page.find("<form method=\"post\" action=\"" + path + "\">"), std::string::npos);

    // Sends an empty form body with only the given `Origin`, the way a browser form post would
    // arrive.
    const auto press = [&](const std::string& origin) {
        return service.client().Post(path, {{"Origin", origin}}, "",
                                     "application/x-www-form-urlencoded");
    };
    const httplib::Result foreign = press("http://evil.example");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    // Checked right after the 403 to show the refusal left no order paid.
    EXPECT_EQ(service.count("SELECT COUNT(*) FROM partner_orders WHERE status = 'paid'"), 0);

    const httplib::Result own = press(service.origin());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 303);
    EXPECT_EQ(own->get_header_value("Location"), path);
    EXPECT_EQ(service.count("SELECT COUNT(*) FROM partner_orders WHERE status = 'paid'"), 1);
    EXPECT_EQ(service.count("SELECT total_stock FROM partner_products WHERE id = 9"), 37);
    const std::string paid = service.client().Get(path)->body;
    // Once paid, the page shows the paid text and drops the form, so it offers no second payment.
    EXPECT_NE(paid.find("已支付"), std::string::npos);
    EXPECT_EQ(paid.find("<form"), std::string::npos);
}

// A repeated `Idempotency-Key` with the same body gets the first answer byte for byte and creates
// no second row. The same key with quantity 5 gets 422, and a 129-character key gets 400. A
// request without a key still creates a new order, giving 2 rows.
TEST(PartnerOrder, ARepeatedKeyAnswersTheFirstOrder) {
    PartnerService service(false);
    const httplib::Headers key{{"Idempotency-Key", "k-42"}};
    const httplib::Result first = service.order(request(), key);
    const httplib::Result again = service.order(request(), key);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(service.count("SELECT COUNT(*) FROM partner_orders"), 1);
    EXPECT_EQ(service.order(request(5), key)->status, 422);
    EXPECT_EQ(service.order(request(), {{"Idempotency-Key", std::string(129, 'x')}})->status, 400);
    EXPECT_EQ(service.order(request())->status, 200);
    EXPECT_EQ(service.count("SELECT COUNT(*) FROM partner_orders"), 2);
}

// `name` becomes the test-name suffix, `member` the field of `request()` that is overwritten,
// `value` its new content, and `status` the expected answer.
struct PartnerRefusal {
    const char* name;
    const char* member;
    nlohmann::json value;
    int status;
};

class PartnerRefusals : public ::testing::TestWithParam<PartnerRefusal> {};

// Each case changes one field of an otherwise valid order. It expects the given status with a
// string `error` for the form to show, and no order row written.
TEST_P(PartnerRefusals, AnswerAnErrorTheFormShows) {
    PartnerService service(false);
    nlohmann::json body = request();
    body[GetParam().member] = GetParam().value;
    const httplib::Result answer = service.order(body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, GetParam().status);
    EXPECT_TRUE(nlohmann::json::parse(answer->body).at("error").is_string());
    EXPECT_EQ(service.count("SELECT COUNT(*) FROM partner_orders"), 0);
}

// `productId` 10 was never seeded, so it answers 404. Quantity 41 is one above the stock of 40.
// Zero and 1.5 test the lower bound and whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, PartnerRefusals,
    ::testing::Values(PartnerRefusal{"UnknownListing", "productId", 10, 404},
                      PartnerRefusal{"AboveTheStock", "quantity", 41, 400},
                      PartnerRefusal{"ZeroQuantity", "quantity", 0, 400},
                      PartnerRefusal{"FractionalQuantity", "quantity", 1.5, 400},
                      PartnerRefusal{"BadEmail", "email", "buyer@localhost", 400},
                      PartnerRefusal{"Fiat", "paymentSystem", "微信", 400}),
    [](const auto& info) { return std::string(info.param.name); });

// The supply check reports a variant's stock and a `degraded` flag, and an unknown id answers 404
// with a string error.
TEST(PartnerOrder, TheSupplyCheckAnswersAVariantsStock) {
    PartnerService service(false);
    const auto ask = [&](const nlohmann::json& id) {
        return service.client().Post("/api/accsmarket/products/partners",
                                     nlohmann::json{{"productId", id}}.dump(), "application/json");
    };
    // Runs the same check with the id as a JSON number and as a numeric string; both must be
    // accepted alike.
    for (const nlohmann::json& id : {nlohmann::json(501), nlohmann::json("501")}) {
        const httplib::Result known = ask(id);
        ASSERT_TRUE(known);
        EXPECT_EQ(known->status, 200);
        EXPECT_EQ(nlohmann::json::parse(known->body),
                  nlohmann::json({{"stock", 3}, {"degraded", false}}));
    }
    const httplib::Result unknown = ask(777);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_TRUE(nlohmann::json::parse(unknown->body).at("error").is_string());
}

}  // namespace
}  // namespace lumora::testing
