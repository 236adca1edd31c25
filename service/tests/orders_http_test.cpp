// The purchase road over real HTTP on loopback: sealed procedures and the
// plain order paths of a running service.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "running_service.hpp"
#include "shop_fixture.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

// The test shop (two products with stock) served over HTTP.
class OrderService {
public:
    // Seeds product 1 with three automatic lines and product 2, marked manual, with one line. It
    // then starts the service over that store. The demo flag decides whether the /api/dev paths
    // answer: DevelopmentPathsExistOnlyInADemoRun gets 404 from them when it is false.
    explicit OrderService(bool demo) : shop_((dir_.path() / "shop.db").string()) {
        shop_.store().with([](store::Database& db) {
            add_product(db, {.id = 1, .title = "Gmail 新号"});
            add_lines(db, {1, std::nullopt}, "acc", 3);
            add_product(db, {.id = 2, .title = "代注册", .manual = true});
            add_lines(db, {2, std::nullopt}, "hand", 1);
        });
        // The service is built only after the seeding lambda returns, so every request already
        // sees both products and their lines.
        service_ = std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), demo);
    }

    ShopHarness& shop() { return shop_; }
    httplib::Client client() const { return service_->client(); }
    wire::Value mutate(const std::string& path, const wire::Value& input) const {
        return service_->mutate(path, input);
    }
    httplib::Result post(const std::string& path, const nlohmann::json& body) const {
        return service_->post(path, body);
    }

private:
    // Declared before shop_ so the directory exists when shop_ opens shop.db inside it, since
    // members are constructed in declaration order.
    TempDir dir_;
    ShopHarness shop_;
    // As the last member it is destroyed first, so the running service is released before shop_
    // and dir_ go away.
    std::unique_ptr<RunningService> service_;
};

std::string path_of(const std::string& address) { return address.substr(address.find("/api/")); }

// Two of product 1 are ordered in a demo run, paid through the dev path and read back. Product 1
// is not manual, so both lines are handed over at once.
TEST(OrderHttp, CreatePayAndReadTheCredentials) {
    OrderService service(true);
    const wire::Value created = service.mutate("orders.create", wechat_request(1, 2));
    const std::string id = created.find("order_id")->as_text();

    // The pay answer reports status 1 and delivered in one step; the manual, processing case is
    // the next test.
    const httplib::Result paid = service.post("/api/dev/orders/pay", {{"orderId", id}});
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->status, 200);
    EXPECT_EQ(nlohmann::json::parse(paid->body),
              nlohmann::json({{"ok", true}, {"status", 1}, {"fulfill_status", "delivered"}}));

    const wire::Value order = service.mutate("orders.byOrderId", wire::Value(id));
    EXPECT_EQ(order.find("order_id")->as_text(), id);
    EXPECT_EQ(order.find("status")->as_number(), 1);
    EXPECT_EQ(order.find("kami")->as_text(), "acc-1----pw1\nacc-2----pw2");
    // Read back through orders.byOrderId, fulfill_status is null for this order, even though the
    // pay answer named it delivered.
    EXPECT_TRUE(order.find("fulfill_status")->is(wire::Kind::Null));
    EXPECT_EQ(order.find("payment")->as_text(), "微信");
    EXPECT_DOUBLE_EQ(order.find("price")->as_number(), 9.9);
    EXPECT_EQ(order.find("num")->as_number(), 2);
    // The shop runs on the harness clock, which later tests move with set_now, so the creation
    // time is a fixed value.
    EXPECT_EQ(order.find("created_at")->as_text(), "2025-06-15T15:06:40.000Z");

    // A tester finds the order a page just made through the development listing.
    const httplib::Result listed =
        service.client().Get("/api/dev/orders?email=BUYER%40example.com");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    // The query asks for an upper-case, URL-encoded address (%40 is @) and still finds exactly
    // this order.
    const nlohmann::json orders = nlohmann::json::parse(listed->body).at("orders");
    ASSERT_EQ(orders.size(), 1U);
    EXPECT_EQ(orders[0].at("orderId"), id);
    EXPECT_EQ(orders[0].at("status"), 1);
    // A listing with no email query is refused with 400.
    EXPECT_EQ(service.client().Get("/api/dev/orders")->status, 400);

    // Paying an already paid order again answers 409 and does not deliver a second time.
    const httplib::Result again = service.post("/api/dev/orders/pay", {{"orderId", id}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    // An unknown order number reads back as null through the RPC rather than raising an error.
    EXPECT_TRUE(
        service.mutate("orders.byOrderId", wire::Value("NOSUCHORDER")).is(wire::Kind::Null));
}

// Product 2 is manual, so paying leaves the order processing with no credentials until the dev
// deliver path hands over its single line. Deliver answers 409 before payment and again after
// delivery, so it acts at most once.
TEST(OrderHttp, TheDevelopmentPathDeliversAProcessingOrderOnce) {
    OrderService service(true);
    const std::string id =
        service.mutate("orders.create", wechat_request(2, 1)).find("order_id")->as_text();
    // Each call posts a fresh deliver request for the same order, so its answer can be checked at
    // each stage.
    const auto deliver = [&] { return service.post("/api/dev/orders/deliver", {{"orderId", id}}); };

    // Not paid yet, so nothing to deliver.
    EXPECT_EQ(deliver()->status, 409);
    const httplib::Result paid = service.post("/api/dev/orders/pay", {{"orderId", id}});
    ASSERT_TRUE(paid);
    EXPECT_EQ(nlohmann::json::parse(paid->body).at("fulfill_status"), "processing");
    EXPECT_EQ(service.mutate("orders.byOrderId", wire::Value(id)).find("kami")->as_text(), "");

    const httplib::Result delivered = deliver();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->status, 200);
    EXPECT_EQ(nlohmann::json::parse(delivered->body),
              nlohmann::json({{"ok", true}, {"fulfill_status", "delivered"}}));
    EXPECT_EQ(service.mutate("orders.byOrderId", wire::Value(id)).find("kami")->as_text(),
              "hand-1----pw1");
    EXPECT_EQ(deliver()->status, 409);
}

// With demo false every /api/dev path answers 404, whatever the order. settle-wx still answers 200
// and reports status 0, the waiting state.
TEST(OrderHttp, DevelopmentPathsExistOnlyInADemoRun) {
    OrderService service(false);
    const std::string id =
        service.mutate("orders.create", wechat_request(1, 1)).find("order_id")->as_text();

    const httplib::Result pay = service.post("/api/dev/orders/pay", {{"orderId", id}});
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->status, 404);
    EXPECT_EQ(service.post("/api/dev/orders/deliver", {{"orderId", id}})->status, 404);
    EXPECT_EQ(service.client().Get("/api/dev/orders?email=buyer%40example.com")->status, 404);
    // settle-wx is a plain path that exists outside demo runs. Here, with no auto-settle delay
    // configured, it only reports and leaves the order waiting.
    const httplib::Result settle = service.post("/api/orders/settle-wx", {{"orderId", id}});
    ASSERT_TRUE(settle);
    EXPECT_EQ(settle->status, 200);
    EXPECT_EQ(nlohmann::json::parse(settle->body), nlohmann::json({{"ok", true}, {"status", 0}}));
}

// An order for one line of product 1 settles once 20 000 ms have passed since its creation.
// settle-wx reports 0 at first, then 1 after set_now moves the clock to exactly kT0 + 20 000, and
// the single line is delivered.
TEST(OrderHttp, SettleRequestsMoveADueOrderOn) {
    OrderService service(true);
    // The policy is changed after the service started and still takes effect, because the service
    // was given the runtime through runtime_ptr.
    service.shop().runtime().policy.auto_settle_after_ms = 20'000;
    const std::string id =
        service.mutate("orders.create", wechat_request(1, 1)).find("order_id")->as_text();

    const auto settle = [&] {
        const httplib::Result result = service.post("/api/orders/settle-wx", {{"orderId", id}});
        EXPECT_TRUE(result);
        // Only the status field is returned: 0 means waiting and 1 paid, as elsewhere in this
        // file.
        return nlohmann::json::parse(result->body).at("status").get<int>();
    };
    EXPECT_EQ(settle(), 0);
    service.shop().set_now(kT0 + 20'000);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(service.mutate("orders.byOrderId", wire::Value(id)).find("kami")->as_text(),
              "acc-1----pw1");
}

// One malformed request body and the status that all three order paths must answer it with.
struct SettleRefusal {
    std::string name;
    std::string body;
    int status;
};

// Lets gtest print a case by its name in test names and failure messages.
void PrintTo(const SettleRefusal& c, std::ostream* os) { *os << c.name; }

class OrderHttpRefusals : public ::testing::TestWithParam<SettleRefusal> {};

// Each body is posted raw, in a demo run, to settle-wx and to both dev paths. Every one of them
// must answer the table's status with a JSON body holding an "error" key.
TEST_P(OrderHttpRefusals, AnswerAJsonError) {
    OrderService service(true);
    for (const char* path :
         {"/api/orders/settle-wx", "/api/dev/orders/pay", "/api/dev/orders/deliver"}) {
        const httplib::Result result =
            service.client().Post(path, GetParam().body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, GetParam().status) << path;
        EXPECT_TRUE(nlohmann::json::parse(result->body).contains("error")) << path;
    }
}

// A form body, a missing orderId or a numeric orderId gives 400, and an unknown id gives 404. The
// 5000-byte body of spaces is not valid JSON yet gets 413 rather than 400, so the size limit lies
// below 5000 bytes and is checked before parsing.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderHttpRefusals,
    ::testing::Values(SettleRefusal{"NotJson", "orderId=1", 400},
                      SettleRefusal{"NoOrderId", R"({"order": "x"})", 400},
                      SettleRefusal{"OrderIdNotText", R"({"orderId": 12})", 400},
                      SettleRefusal{"UnknownOrder", R"({"orderId": "ZZZZ"})", 404},
                      SettleRefusal{"TooLarge", std::string(5000, ' '), 413}),
    [](const auto& info) { return info.param.name; });

// Three of product 1's three lines wait until set_now passes the 15-minute window. Paying then
// answers 409 and the order reads status 2. A second order for all three lines succeeds, which it
// could not if the expired order still held them.
TEST(OrderHttp, AnExpiredOrderCannotBePaid) {
    OrderService service(true);
    const std::string id =
        service.mutate("orders.create", wechat_request(1, 3)).find("order_id")->as_text();
    service.shop().set_now(kT0 + 15 * kMinute);
    const httplib::Result pay = service.post("/api/dev/orders/pay", {{"orderId", id}});
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->status, 409);
    EXPECT_EQ(service.mutate("orders.byOrderId", wire::Value(id)).find("status")->as_number(), 2);
    // Its three lines are back for the next buyer.
    EXPECT_NO_THROW(service.mutate("orders.create", wechat_request(1, 3)));
}

// The QR address from orders.create serves an SVG image. A well-formed but unknown code answers
// 404, so only codes issued for an order are served.
TEST(OrderHttp, TheWechatQrImageIsServedForKnownPaymentsOnly) {
    OrderService service(true);
    const wire::Value created = service.mutate("orders.create", wechat_request(1, 1));
    const httplib::Result image =
        service.client().Get(path_of(created.find("qrcode_url")->as_text()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_TRUE(image->body.starts_with("<svg")) << image->body.substr(0, 40);

    const httplib::Result unknown =
        service.client().Get("/api/orders/wx-qr/AAAAAAAAAAAAAAAAAAAA.svg");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

}  // namespace
}  // namespace lumora::testing
