// A real service over a given store and router, on 127.0.0.1 and an
// ephemeral port, answering until it goes out of scope.
#pragma once

#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/http_service.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/support_runtime.hpp"
#include "test_support.hpp"

namespace lumora::testing {

class RunningService {
public:
    // The store and router must outlive the service. The runtime's origin is
    // set to the service's. The chat's paths use `support` when given.
    RunningService(store::Store& store, const rpc::Router& router,
                   const std::shared_ptr<shop::OrderRuntime>& runtime, bool demo,
                   std::shared_ptr<const shop::SupportRuntime> support = nullptr) {
        server::ServiceConfig config;
        config.key = test_key();
        config.demo = demo;
        config.orders = runtime;
        config.support = std::move(support);
        service_ = std::make_unique<server::HttpService>(store, router, std::move(config));
        port_ = service_->bind("127.0.0.1", 0);
        if (runtime) {
            runtime->service_origin = "http://127.0.0.1:" + std::to_string(port_);
        }
        thread_ = std::thread([this] { service_->serve(); });
    }

    ~RunningService() {
        service_->stop();
        thread_.join();
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;
    RunningService(RunningService&&) = delete;
    RunningService& operator=(RunningService&&) = delete;

    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
    int port() const { return port_; }

    // One sealed mutation; its opened result (the test fails on an error).
    wire::Value mutate(const std::string& path, const wire::Value& input) const {
        const httplib::Result result =
            client().Post("/rpc/" + path + "?batch=1", sealed_inputs({input}), "application/json");
        EXPECT_TRUE(result);
        const std::vector<Element> elements = open_batch(result->body);
        EXPECT_EQ(elements.size(), 1U);
        EXPECT_TRUE(elements.at(0).ok);
        return elements.at(0).value;
    }

    httplib::Result post(const std::string& path, const nlohmann::json& body) const {
        return client().Post(path, body.dump(), "application/json");
    }

private:
    std::unique_ptr<server::HttpService> service_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace lumora::testing
