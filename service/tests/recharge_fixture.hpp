// The recharge tests' shop: customers with sessions, and recharges made and
// paid the way the page and the provider's stand-in do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shop/customers.hpp"
#include "shop/recharges.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {

// Each test gets its own ShopHarness, and every helper reaches the shop through either its store
// or its RPC calls.
class RechargeTest : public ::testing::Test {
protected:
    // ":memory:" gives each test its own empty database; the race test passes a file path so that
    // several stores can share one.
    explicit RechargeTest(const std::string& path = ":memory:") : shop_(path) {}

    // Runs f inside the store's with and returns whatever f returns.
    template <class F>
    auto db(F&& f) {
        return shop_.store().with(std::forward<F>(f));
    }

    // Makes a new session at kT0 on each call and returns its token.
    std::string token_for(const std::string& email) {
        return db([&](store::Database& d) {
            const shop::Customer customer = shop::ensure_customer(d, email, kT0);
            return shop::create_session(d, customer.id, kT0);
        });
    }

    std::int64_t balance(const std::string& email) {
        return db([&](store::Database& d) {
            // The email must belong to a customer made earlier, because the lookup's result is
            // dereferenced directly.
            return shop::find_customer_by_email(d, email)->balance_cents;
        });
    }

    // Counts ledger rows of every type.
    std::int64_t ledger_rows() {
        return db([](store::Database& d) {
            store::Statement count = d.prepare("SELECT COUNT(*) FROM ledger");
            count.step();
            return count.column_int(0);
        });
    }

    wire::Value create(const std::string& token, double amount,
                       const std::string& method = "weixin", const std::string& currency = "") {
        std::vector<std::pair<std::string, wire::Value>> members{
            {"sessionToken", wire::Value(token)},
            {"amountUsd", wire::Value(amount)},
            {"payMethod", wire::Value(method)}};
        // payCurrency is sent only when given, so WeChat calls and the missing-currency case leave
        // it out.
        if (!currency.empty()) {
            members.emplace_back("payCurrency", wire::Value(currency));
        }
        return shop_.call("account.createRecharge", input_object(members));
    }

    ShopHarness::Refusal status_refusal(const std::string& token, const std::string& id) {
        return shop_.refusal(
            "account.rechargeStatus",
            input_object({{"sessionToken", wire::Value(token)}, {"orderId", wire::Value(id)}}));
    }

    // The numeric status of the answer, compared against shop::kWaiting, kPaid and kTimedOut.
    int status(const std::string& token, const std::string& id) {
        return static_cast<int>(
            shop_
                .call("account.rechargeStatus", input_object({{"sessionToken", wire::Value(token)},
                                                              {"orderId", wire::Value(id)}}))
                .find("status")
                ->as_number());
    }

    // Records the payment directly in the store, at the harness's time and policy, without going
    // through RPC.
    shop::PayOutcome pay(const std::string& id) {
        return db([&](store::Database& d) {
            return shop::record_recharge_payment(d, id, shop_.now(), shop_.runtime().policy);
        });
    }

    ShopHarness shop_;
};

}  // namespace lumora::testing
