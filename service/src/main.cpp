// lumora-service: the stand-in for the shop's remote service, on loopback.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rpc/router.hpp"
#include "rpc/system_procedures.hpp"
#include "server/http_service.hpp"
#include "server/key_file.hpp"
#include "server/options.hpp"
#include "server/shutdown_signals.hpp"
#include "shop/account_history.hpp"
#include "shop/account_procedures.hpp"
#include "shop/admin_accounts.hpp"
#include "shop/admin_command.hpp"
#include "shop/admin_procedures.hpp"
#include "shop/admin_product_procedures.hpp"
#include "shop/ai_caller.hpp"
#include "shop/ai_procedures.hpp"
#include "shop/catalogue_admin_procedures.hpp"
#include "shop/catalogue_procedures.hpp"
#include "shop/customers.hpp"
#include "shop/demo_catalogue.hpp"
#include "shop/demo_catalogue_variants.hpp"
#include "shop/demo_customer.hpp"
#include "shop/demo_data.hpp"
#include "shop/demo_sales_seed.hpp"
#include "shop/demo_seed.hpp"
#include "shop/logical_variant_procedures.hpp"
#include "shop/mail_relay.hpp"
#include "shop/mail_smtp.hpp"
#include "shop/orders_procedures.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/orders_sweeper.hpp"
#include "shop/pet_procedures.hpp"
#include "shop/recharge_procedures.hpp"
#include "shop/sign_in_procedures.hpp"
#include "shop/site_settings_procedures.hpp"
#include "shop/skills_procedures.hpp"
#include "shop/support_procedures.hpp"
#include "shop/support_runtime.hpp"
#include "store/store.hpp"
#include "util/log.hpp"
#include "util/periodic_task.hpp"

namespace {

// Exit code for input the service refuses before it serves: options it cannot parse, a key or SMTP
// credentials file it cannot read, or a config HttpService rejects with std::invalid_argument;
// kFailureExit is for a serve that ends badly or an exception escaping run.
constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;
constexpr std::chrono::seconds kOrderSweepPeriod{1};
constexpr std::chrono::seconds kMailRelayPeriod{2};
// Well inside the console's live window for presence.
constexpr std::chrono::seconds kDemoVisitorsPeriod{30};
// Turns the option values given in seconds into the milliseconds OrderRuntime's policy uses, e.g.
// 5 seconds gives 5000.
constexpr std::int64_t kSecondMs = 1000;

std::string origin_of(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Payment providers are outside this machine: a demo run settles orders by
// itself after a short delay, any other run waits for the provider (or staff).
std::shared_ptr<lumora::shop::OrderRuntime> order_runtime(const lumora::server::Options& options) {
    auto runtime = std::make_shared<lumora::shop::OrderRuntime>();
    // Outside a demo run the policy keeps whatever OrderRuntime sets by default; a zero or
    // negative demo value also leaves that field at its default.
    if (options.demo) {
        if (options.demo_settle_seconds > 0) {
            runtime->policy.auto_settle_after_ms = options.demo_settle_seconds * kSecondMs;
        }
        if (options.demo_fulfil_seconds > 0) {
            runtime->policy.fulfil_after_ms = options.demo_fulfil_seconds * kSecondMs;
        }
    }
    // Procedures get customer identity through this hook: a token maps to the customer's id, or
    // nullopt when customer_for_token finds nobody for it at that time.
    runtime->customer_for_token = [](lumora::store::Database& db, std::string_view token,
                                     std::int64_t now) -> std::optional<std::int64_t> {
        const std::optional<lumora::shop::Customer> customer =
            lumora::shop::customer_for_token(db, token, now);
        return customer ? std::optional<std::int64_t>(customer->id) : std::nullopt;
    };
    return runtime;
}

// The SMTP server's settings, or nothing when mail stays in the outbox.
// Throws std::runtime_error when the credentials file cannot be read.
std::optional<lumora::shop::SmtpSettings> smtp_settings(const lumora::server::Options& options) {
    // Without an SMTP URL the credentials file and sender options are not read at all.
    if (!options.smtp_url) {
        return std::nullopt;
    }
    lumora::shop::SmtpSettings settings;
    settings.url = *options.smtp_url;
    if (options.smtp_credentials_file) {
        settings.credentials = lumora::shop::read_smtp_credentials(*options.smtp_credentials_file);
    }
    // An explicit sender option wins; otherwise the sender is derived from the credentials, which
    // stay default-constructed when no credentials file was given.
    settings.from =
        options.smtp_from.value_or(lumora::shop::default_mail_from(settings.credentials));
    return settings;
}

// A fresh demo store also gets a demo customer. Its password is made up now
// and shown only here, as the staff account's is: none is written in the
// source.
void seed_demo_customer(lumora::store::Store& store) {
    const std::optional<lumora::shop::DemoCredentials> demo =
        lumora::shop::seed_demo_customer(store, lumora::shop::system_now_ms());
    // Prints only when the seed hands back credentials, so nothing is printed on a run where it
    // returns nothing.
    if (demo) {
        std::cout << "demo customer: " << demo->email << "  password: " << demo->password
                  << "  (shown once; sign in by mailed code at any time)" << std::endl;
    }
}

// The first demo run also makes the staff account, shown once like the
// customer's.
void seed_demo_admin(lumora::store::Store& store) {
    const std::optional<lumora::shop::AdminCredentials> admin =
        lumora::shop::seed_demo_admin(store, lumora::shop::system_now_ms());
    if (admin) {
        std::cout << "demo admin: " << admin->email << "  password: " << admin->password
                  << "  (shown once; lumora-service admin add " << admin->email
                  << " makes a new one)" << std::endl;
    }
}

// Checks the key and mail settings, opens and seeds the store, builds the router and HTTP service,
// binds, starts the background tasks and signal handling, then blocks in serve and stops
// everything in turn; returns an exit code.
int run(const lumora::server::Options& options, lumora::server::ShutdownSignals& signals) {
    using namespace lumora;

    server::ServiceConfig config;
    try {
        // Key and mail settings are checked before the store is opened, so a bad file returns the
        // usage exit without touching the database.
        config.key = server::load_key_file(options.seal_key_file);
    } catch (const std::exception& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kUsageExit;
    }
    if (options.web_root) {
        config.web_root = *options.web_root;
    }
    if (options.downloads) {
        config.downloads = *options.downloads;
    }
    config.demo = options.demo;
    std::optional<shop::SmtpSettings> smtp;
    try {
        smtp = smtp_settings(options);
    } catch (const std::exception& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kUsageExit;
    }

    store::Store store = store::Store::open(options.db_path);
    if (options.demo) {
        // Each seed reports how many rows it wrote, and a line is logged only when that count is
        // positive.
        const int seeded = shop::seed_demo_settings(store, shop::demo_settings_json());
        if (seeded > 0) {
            util::log_info("demo settings written: " + std::to_string(seeded));
        }
        const int faqs = shop::seed_demo_faqs(store, shop::demo_support_faqs_json());
        if (faqs > 0) {
            util::log_info("demo support FAQs written: " + std::to_string(faqs));
        }
        const int products =
            shop::seed_demo_catalogue(store, shop::demo_catalogue_json(), shop::system_now_ms());
        if (products > 0) {
            util::log_info("demo catalogue written: " + std::to_string(products) + " products");
            // The demo customer is seeded only on a run where the catalogue seed wrote products.
            seed_demo_customer(store);
        }
        // Called on every demo start; seed_demo_admin itself decides whether anything is made, and
        // the helper prints only then.
        seed_demo_admin(store);
        const int sales = shop::seed_demo_sales(store, shop::system_now_ms());
        if (sales > 0) {
            util::log_info("demo sales history written: " + std::to_string(sales) + " orders");
        }
        // After the sales history, which draws on the items listed before.
        if (shop::seed_demo_logical_variants(store)) {
            util::log_info("demo logical variants written");
        }
    }

    rpc::Router router;
    rpc::register_system_procedures(router);
    // One OrderRuntime is shared by the registrations below and by the service config, so the
    // origin set after bind reaches all of them.
    const std::shared_ptr<shop::OrderRuntime> orders = order_runtime(options);
    shop::register_account_procedures(router, orders);
    shop::register_catalogue_procedures(router);
    shop::register_order_procedures(router, orders);
    shop::register_sign_in_procedures(router, orders);
    shop::register_recharge_procedures(router, orders);
    shop::register_account_history_procedures(router, orders);
    auto chat = std::make_shared<shop::SupportRuntime>();
    // The chat's assistant and the console's AI paths share one caller, so
    // a provider resting after failures rests for both.
    chat->ai =
        std::make_shared<shop::AiCaller>(store, shop::curl_chat_client(), shop::system_now_ms);
    // The runtime becomes read-only only after its caller is set, so handlers get the finished
    // object through a const pointer.
    const std::shared_ptr<const shop::SupportRuntime> support = std::move(chat);
    shop::register_support_procedures(router, support);
    shop::register_admin_procedures(router, orders);
    shop::register_catalogue_admin_procedures(router, orders);
    shop::register_logical_variant_procedures(router, orders);
    shop::register_admin_product_procedures(router, orders);
    shop::register_site_settings_procedures(router, orders);
    shop::register_ai_procedures(router, orders);
    shop::register_pet_procedures(router, orders);
    shop::register_skill_procedures(router, orders);
    config.orders = orders;
    config.support = support;

    std::unique_ptr<server::HttpService> service;
    try {
        // Only std::invalid_argument is answered here with the usage exit; any other exception
        // leaves run and main answers it with kFailureExit.
        service = std::make_unique<server::HttpService>(store, router, std::move(config));
    } catch (const std::invalid_argument& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kUsageExit;
    }
    // The origin and the listening message use the port bind returns, not options.port.
    const int port = service->bind(options.host, options.port);
    // Set before serving starts, so every handler sees it.
    orders->service_origin = origin_of(options.host, port);
    // Periodic helpers take the store and runtime by reference or shared pointer; they are created
    // after bind and stopped after serve returns.
    shop::OrderSweeper sweeper(store, orders, kOrderSweepPeriod);
    std::unique_ptr<shop::MailRelay> relay;
    if (smtp) {
        // The address alone: options refuse a URL that carries a user or password.
        util::log_info("mail goes out through " + smtp->url);
        relay = std::make_unique<shop::MailRelay>(store, shop::smtp_transport(*smtp),
                                                  shop::system_now_ms, kMailRelayPeriod);
    } else {
        // In a demo run the log points at the /dev/mail page on this service's own origin.
        util::log_info(options.demo ? "mail is kept in the outbox: " +
                                          origin_of(options.host, port) + "/dev/mail"
                                    : std::string("mail is kept in the outbox (no --smtp-url)"));
    }
    std::unique_ptr<util::PeriodicTask> demo_visitors;
    if (options.demo) {
        demo_visitors =
            std::make_unique<util::PeriodicTask>("demo visitors", kDemoVisitorsPeriod, [&store] {
                store.with([](store::Database& db) {
                    shop::keep_demo_visitors_live(db, shop::system_now_ms());
                });
            });
    }
    // A shutdown signal calls service->stop(), which is what makes serve() return.
    signals.start([&service] { service->stop(); });

    std::cout << "lumora-service listening on " << origin_of(options.host, port) << std::endl;
    const bool ok = service->serve();
    // Background work is stopped only after serving ends, and signal handling is finished last.
    sweeper.stop();
    if (demo_visitors) {
        demo_visitors->stop();
    }
    if (relay) {
        relay->stop();
    }
    signals.finish();
    util::log_info("lumora-service stopped");
    return ok ? 0 : kFailureExit;
}

}  // namespace

int main(int argc, char** argv) {
    lumora::server::ShutdownSignals signals;

    const std::vector<std::string> args(argv + 1, argv + argc);
    // The admin subcommand is checked before option parsing, so "admin ..." runs the command and
    // returns without opening a server.
    if (!args.empty() && args.front() == "admin") {
        return lumora::shop::run_admin_command({args.begin() + 1, args.end()}, std::cout,
                                               std::cerr);
    }
    // parse_options yields help, a usage error or Options; the first two return at once with 0 and
    // kUsageExit.
    const lumora::server::ParseResult parsed = lumora::server::parse_options(args);
    if (std::holds_alternative<lumora::server::HelpRequested>(parsed)) {
        std::cout << lumora::server::usage_text();
        return 0;
    }
    if (const auto* error = std::get_if<lumora::server::UsageError>(&parsed)) {
        std::cerr << "lumora-service: " << error->message << "\n\n" << lumora::server::usage_text();
        return kUsageExit;
    }
    // Anything run throws that it does not answer itself, such as a failure opening the store,
    // ends with kFailureExit.
    try {
        return run(std::get<lumora::server::Options>(parsed), signals);
    } catch (const std::exception& e) {
        std::cerr << "lumora-service: " << e.what() << "\n";
        return kFailureExit;
    }
}
