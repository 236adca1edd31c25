// lumora-service: the stand-in for the shop's remote service, on loopback.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "rpc/router.hpp"
#include "rpc/system_procedures.hpp"
#include "server/http_service.hpp"
#include "server/key_file.hpp"
#include "server/options.hpp"
#include "server/shutdown_signals.hpp"
#include "shop/demo_data.hpp"
#include "shop/demo_seed.hpp"
#include "store/store.hpp"
#include "util/log.hpp"

namespace {

constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

std::string origin_of(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

int run(const lumora::server::Options& options, lumora::server::ShutdownSignals& signals) {
    using namespace lumora;

    server::ServiceConfig config;
    try {
        config.key = server::load_key_file(options.seal_key_file);
    } catch (const std::exception& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kUsageExit;
    }
    if (options.web_root) {
        config.web_root = *options.web_root;
    }

    store::Store store = store::Store::open(options.db_path);
    if (options.demo) {
        const int seeded = shop::seed_demo_settings(store, shop::demo_settings_json());
        if (seeded > 0) {
            util::log_info("demo settings written: " + std::to_string(seeded));
        }
    }

    rpc::Router router;
    rpc::register_system_procedures(router);

    std::unique_ptr<server::HttpService> service;
    try {
        service = std::make_unique<server::HttpService>(store, router, std::move(config));
    } catch (const std::invalid_argument& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kUsageExit;
    }
    const int port = service->bind(options.host, options.port);
    signals.start([&service] { service->stop(); });

    std::cout << "lumora-service listening on " << origin_of(options.host, port) << std::endl;
    const bool ok = service->serve();
    signals.finish();
    util::log_info("lumora-service stopped");
    return ok ? 0 : kFailureExit;
}

}  // namespace

int main(int argc, char** argv) {
    lumora::server::ShutdownSignals signals;

    const std::vector<std::string> args(argv + 1, argv + argc);
    const lumora::server::ParseResult parsed = lumora::server::parse_options(args);
    if (std::holds_alternative<lumora::server::HelpRequested>(parsed)) {
        std::cout << lumora::server::usage_text();
        return 0;
    }
    if (const auto* error = std::get_if<lumora::server::UsageError>(&parsed)) {
        std::cerr << "lumora-service: " << error->message << "\n\n" << lumora::server::usage_text();
        return kUsageExit;
    }
    try {
        return run(std::get<lumora::server::Options>(parsed), signals);
    } catch (const std::exception& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kFailureExit;
    }
}
