// A small shop for the catalogue and order tests: products written straight
// into an in-memory store, credential lines with known text, and a way to
// call procedures the way the endpoint does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rpc/error.hpp"
#include "rpc/router.hpp"
#include "shop/account_history.hpp"
#include "shop/account_procedures.hpp"
#include "shop/catalogue_procedures.hpp"
#include "shop/orders_procedures.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/recharge_procedures.hpp"
#include "shop/sign_in_procedures.hpp"
#include "shop/stock.hpp"
#include "store/store.hpp"

namespace lumora::testing {

// A fixed moment, so that every time in a test is written out.
inline constexpr std::int64_t kT0 = 1'750'000'000'000;
inline constexpr std::int64_t kMinute = 60'000;

struct ProductRow {
    std::int64_t id = 1;
    std::string title = "测试商品";
    std::string title_en = "Test product";
    std::int64_t price_fen = 990;
    bool manual = false;
    std::int64_t max_qty = 20;
    std::string category = "telegram";
    std::string subcategory = "Fresh";
    bool audit = false;
    bool enabled = true;
};

inline void add_product(store::Database& db, const ProductRow& p) {
    db.prepare(
          "INSERT INTO products (id, title, title_en, category, subcategory, price_fen,"
          " max_qty, delivery, audit_visible, enabled, created_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
        .bind_int(1, p.id)
        .bind_text(2, p.title)
        .bind_text(3, p.title_en)
        .bind_text(4, p.category)
        .bind_text(5, p.subcategory)
        .bind_int(6, p.price_fen)
        .bind_int(7, p.max_qty)
        .bind_text(8, p.manual ? "manual" : "instant")
        .bind_int(9, p.audit ? 1 : 0)
        .bind_int(10, p.enabled ? 1 : 0)
        .bind_int(11, kT0)
        .run();
}

struct VariantRow {
    std::int64_t id = 0;
    std::int64_t sell_cents = 0;
    std::int64_t max_per_order = 500;
};

// A social product with one type holding the variants.
inline void add_social(store::Database& db, std::int64_t id, const std::string& type,
                       std::int64_t min_qty, std::int64_t step,
                       const std::vector<VariantRow>& variants) {
    db.prepare(
          "INSERT INTO products (id, kind, title, title_en, category, created_at)"
          " VALUES (?1, 'social', '批量账号', 'Bulk accounts', 'instagram', ?2)")
        .bind_int(1, id)
        .bind_int(2, kT0)
        .run();
    db.prepare(
          "INSERT INTO product_types (product_id, subcategory, label_zh, label_en, min_order_qty,"
          " order_step) VALUES (?1, ?2, '新号', 'Fresh', ?3, ?4)")
        .bind_int(1, id)
        .bind_text(2, type)
        .bind_int(3, min_qty)
        .bind_int(4, step)
        .run();
    const std::int64_t type_id = db.last_insert_rowid();
    for (const VariantRow& v : variants) {
        db.prepare(
              "INSERT INTO product_variants (id, type_id, label_zh, label_en, sell_cents,"
              " max_per_order) VALUES (?1, ?2, '款式', 'Variant', ?3, ?4)")
            .bind_int(1, v.id)
            .bind_int(2, type_id)
            .bind_int(3, v.sell_cents)
            .bind_int(4, v.max_per_order)
            .run();
    }
}

// n lines "<prefix>-<i>----pw<i>" added to the pool.
inline std::vector<std::string> add_lines(store::Database& db, const shop::PoolRef& pool,
                                          const std::string& prefix, int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) {
        lines.push_back(prefix + "-" + std::to_string(i) + "----pw" + std::to_string(i));
    }
    shop::add_stock(db, pool, lines, kT0);
    return lines;
}

// The shop's procedures (catalogue, orders, customer accounts) over a store,
// called as the endpoint calls them, with a clock the test moves.
class ShopHarness {
public:
    explicit ShopHarness(const std::string& path = ":memory:")
        : store_(std::make_unique<store::Store>(store::Store::open(path))),
          runtime_(std::make_shared<shop::OrderRuntime>()) {
        runtime_->clock = [now = now_] { return *now; };
        runtime_->service_origin = "http://127.0.0.1:8787";
        shop::register_catalogue_procedures(router_);
        shop::register_order_procedures(router_, runtime_);
        shop::register_account_procedures(router_, runtime_);
        shop::register_sign_in_procedures(router_, runtime_);
        shop::register_recharge_procedures(router_, runtime_);
        shop::register_account_history_procedures(router_, runtime_);
    }

    store::Store& store() { return *store_; }
    shop::OrderRuntime& runtime() { return *runtime_; }
    const std::shared_ptr<shop::OrderRuntime>& runtime_ptr() { return runtime_; }
    rpc::Router& router() { return router_; }
    void set_now(std::int64_t now) { *now_ = now; }
    std::int64_t now() const { return *now_; }

    // The handler's answer; rpc::Error propagates.
    wire::Value call(const std::string& path, const wire::Value& input) {
        rpc::Context ctx;
        ctx.store = store_.get();
        return router_.find(path)->handler(ctx, input);
    }

    struct Refusal {
        std::string code;  // the error code's name; empty when the call succeeded
        std::string message;
    };
    Refusal refusal(const std::string& path, const wire::Value& input) {
        try {
            call(path, input);
        } catch (const rpc::Error& e) {
            return {std::string(rpc::info(e.code()).name), e.what()};
        }
        return {};
    }

private:
    std::shared_ptr<std::int64_t> now_ = std::make_shared<std::int64_t>(kT0);
    std::unique_ptr<store::Store> store_;
    std::shared_ptr<shop::OrderRuntime> runtime_;
    rpc::Router router_;
};

// A procedure input object: input_object({{"email", wire::Value("a@b.co")}}).
inline wire::Value input_object(std::vector<std::pair<std::string, wire::Value>> members) {
    return wire::Value::object(std::move(members));
}

// orders.create input for a standard product paid by WeChat.
inline wire::Value wechat_request(std::int64_t product_id, std::int64_t num,
                                  const std::string& email = "buyer@example.com") {
    return wire::Value::object({
        {"product_id", wire::Value(product_id)},
        {"num", wire::Value(num)},
        {"email", wire::Value(email)},
        {"payment", wire::Value("微信")},
        {"locale", wire::Value("zh")},
    });
}

}  // namespace lumora::testing
