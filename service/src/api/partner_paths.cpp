/*
 * Handles partner ordering: placing an order, the stock check, the hosted pay page and, with demo,
 * its pay button. order reads an optional idempotency key and the JSON body, and read_order turns
 * the body into a NewPartnerOrder or a PlainAnswer refusal. place then writes the order and the
 * kept answer in one transaction. Kept answers are scoped by lower-cased email, so the same key
 * from two addresses names two requests. The stock path is shared: a request carrying
 * Authorization goes to refresh_supplier_stock, and any other goes to supply.
 */
#include "api/partner_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "api/logical_variant_paths.hpp"
#include "api/partner_pay_page.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/idempotency.hpp"
#include "shop/orders_request.hpp"
#include "shop/partner_orders.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

constexpr std::size_t kMaxBodyBytes = 4096;
// Largest quantity accepted; product ids may go 1000 times higher, up to 10^9.
constexpr std::int64_t kMaxQuantity = 1'000'000;
// Pay page ids are 24 digits or capital letters, captured as match 1.
const std::string kPayPattern = std::string(kPartnerPayPath) + "([0-9A-Z]{24})";

// A whole number from min to max, sent as a number or as its digits.
std::optional<std::int64_t> whole_number(const nlohmann::json& body, const char* name,
                                         std::int64_t max) {
    // The value may be an integer, a whole float or a digit string, and must then be 1..max.
    // Floats are range-checked before the cast, so the cast cannot overflow and NaN fails. 3.0
    // gives 3; 2.5 casts to 2, which differs, so it is refused. Strings must be 1 to 15 digits
    // with no leading zero, so "0" and "007" fail and stoll cannot overflow.
    const auto it = body.find(name);
    if (it == body.end()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    if (it->is_number_integer()) {
        value = it->get<std::int64_t>();
    } else if (it->is_number_float()) {
        const double number = it->get<double>();
        if (!(number >= 1 && number <= static_cast<double>(max)) ||
            static_cast<double>(static_cast<std::int64_t>(number)) != number) {
            return std::nullopt;
        }
        value = static_cast<std::int64_t>(number);
    } else if (it->is_string()) {
        const std::string& digits = it->get_ref<const std::string&>();
        if (digits.empty() || digits.size() > 15 || digits.front() == '0' ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        value = std::stoll(digits);
    } else {
        return std::nullopt;
    }
    if (value < 1 || value > max) {
        return std::nullopt;
    }
    return value;
}

// Trims spaces, tabs and line ends from both sides and lowers ASCII letters only; an all-blank
// text becomes empty.
std::string lower_trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The order the body asks for, or the refusal to answer with.
std::variant<shop::NewPartnerOrder, shop::PlainAnswer> read_order(const nlohmann::json& body) {
    // Fields are checked in order, and the first failure answers 400. A missing or bad quantity
    // reuses the short-stock message that place also sends. An absent or non-string email becomes
    // empty and is left to is_order_email.
    const auto refuse = [](std::string_view message) {
        return shop::PlainAnswer{400, {{"error", message}}};
    };
    shop::NewPartnerOrder order;
    const std::optional<std::int64_t> product =
        whole_number(body, "productId", kMaxQuantity * 1000);
    if (!product) {
        return refuse("请选择要购买的商品");
    }
    order.product_id = *product;
    const std::optional<std::int64_t> quantity = whole_number(body, "quantity", kMaxQuantity);
    if (!quantity) {
        return refuse("库存不足");
    }
    order.quantity = *quantity;
    const auto email = body.find("email");
    order.email =
        email != body.end() && email->is_string() ? lower_trimmed(email->get<std::string>()) : "";
    if (!shop::is_order_email(order.email)) {
        return refuse("请输入有效的邮箱地址");
    }
    const auto system = body.find("paymentSystem");
    if (system == body.end() || !system->is_string() ||
        shop::find_partner_payment_system(system->get_ref<const std::string&>()) == nullptr) {
        return refuse("该支付方式暂未开放，请选择加密货币支付");
    }
    // The payment system is kept exactly as sent; it only had to be found.
    order.payment_system = system->get<std::string>();
    return order;
}

shop::PlainAnswer place(store::Database& db, const shop::OrderRuntime& runtime,
                        const shop::NewPartnerOrder& order, const std::optional<std::string>& key,
                        const std::string& fingerprint) {
    const std::string scope = "partner:" + order.email;
    store::Transaction tx(db);
    // A kept answer is replayed before anything is placed, and replay gets this request's
    // fingerprint along with it.
    if (key) {
        if (const std::optional<shop::KeptAnswer> kept = shop::kept_answer(db, scope, *key)) {
            return shop::replay(*kept, fingerprint);
        }
    }
    const auto placed = shop::place_partner_order(db, order, runtime.clock());
    // An unknown product answers 404; any other problem is answered as short stock with 400.
    if (const auto* problem = std::get_if<shop::PartnerProblem>(&placed)) {
        return *problem == shop::PartnerProblem::UnknownProduct
                   ? shop::PlainAnswer{404, {{"error", "商品不存在或已下架"}}}
                   : shop::PlainAnswer{400, {{"error", "库存不足"}}};
    }
    const std::string& id = std::get<shop::PartnerOrder>(placed).order_id;
    shop::PlainAnswer answer{
        200,
        {{"paymentUrl", runtime.service_origin + std::string(kPartnerPayPath) + id},
         {"orderId", id}}};
    // The answer is kept inside the same transaction as the order, so the one commit below writes
    // both.
    if (key) {
        shop::keep_answer(db, scope, *key, {fingerprint, answer.status, answer.body.dump()},
                          runtime.clock());
    }
    tx.commit();
    return answer;
}

void order(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
           httplib::Response& res) {
    std::optional<std::string> key;
    if (!read_idempotency_key(req, res, key)) {
        return;
    }
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const auto read = read_order(*body);
    if (const auto* refusal = std::get_if<shop::PlainAnswer>(&read)) {
        write_json_status(res, refusal->status, refusal->body);
        return;
    }
    const auto& wanted = std::get<shop::NewPartnerOrder>(read);
    // The fingerprint is the re-serialised parsed body, not the raw bytes of the request.
    const std::string fingerprint = body->dump();
    const shop::PlainAnswer answer = store.with([&](store::Database& db) {
        try {
            return place(db, runtime, wanted, key, fingerprint);
        } catch (const store::StoreError&) {
            // A racing duplicate lost on the key: the first answer stands.
            const auto kept =
                key ? shop::kept_answer(db, "partner:" + wanted.email, *key) : std::nullopt;
            // Without a key, or with nothing kept under it, the store error is not a lost race, so
            // it is rethrown.
            if (!kept) {
                throw;
            }
            return shop::replay(*kept, fingerprint);
        }
    });
    write_json_status(res, answer.status, answer.body);
}

void write_page(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
    res.set_header("Cache-Control", "no-store");
    // The pay page takes its own content policy, not the one write_dev_page uses.
    res.set_header("Content-Security-Policy", partner_pay_page_policy());
    res.set_header("X-Content-Type-Options", "nosniff");
    // same-origin, not no-referrer: a browser then sends this page's own
    // Origin with the demo's pay form, which the request gate requires of a
    // state change; other sites still learn nothing.
    res.set_header("Referrer-Policy", "same-origin");
}

void pay_page(store::Store& store, bool demo, const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const std::optional<shop::PartnerOrder> order =
        store.with([&](store::Database& db) { return shop::find_partner_order(db, id); });
    if (!order) {
        write_page(res, 404, partner_pay_page_missing());
        return;
    }
    write_page(res, 200, partner_pay_page(*order, demo));
}

void demo_pay(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
              httplib::Response& res) {
    const std::string id = req.matches[1];
    // Marking paid and the existence check share one store.with call. An unknown id gets the
    // missing page with 404.
    const bool known = store.with([&](store::Database& db) {
        shop::mark_partner_order_paid(db, id, runtime.clock());
        return shop::find_partner_order(db, id).has_value();
    });
    if (!known) {
        write_page(res, 404, partner_pay_page_missing());
        return;
    }
    // 303 sends the browser back to the pay page with a GET, so reloading it does not post the
    // form again.
    res.status = 303;
    res.set_header("Location", std::string(kPartnerPayPath) + id);
    res.set_header("Cache-Control", "no-store");
}

void supply(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    // Ids are accepted up to 2^53. A missing, invalid or unknown id answers 404 with stock 0 and
    // degraded false, not a bare error.
    const std::optional<std::int64_t> variant =
        whole_number(*body, "productId", std::int64_t{1} << 53);
    const std::optional<std::int64_t> stock =
        variant
            ? store.with([&](store::Database& db) { return shop::variant_supply(db, *variant); })
            : std::nullopt;
    if (!stock) {
        write_json_status(res, 404, {{"error", "没有这个款式"}, {"stock", 0}, {"degraded", false}});
        return;
    }
    write_json_ok(res, {{"stock", *stock}, {"degraded", false}});
}

}  // namespace

void mount_partner_paths(PathTable& server, store::Store& store,
                         const std::shared_ptr<const shop::OrderRuntime>& runtime, bool demo) {
    server.Post("/api/accsmarket/order",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    order(store, *runtime, req, res);
                });
    // Staff send their token to refresh an item's live stock from its
    // supplier; the storefront's check before a direct order sends none.
    server.Post("/api/accsmarket/products/partners",
                [&store, runtime, source = supplier_stock_source(demo)](const httplib::Request& req,
                                                                        httplib::Response& res) {
                    // Only the header's presence picks the branch; the token itself is checked
                    // inside refresh_supplier_stock. source is made once at mount and shared by
                    // every call.
                    if (req.has_header("Authorization")) {
                        refresh_supplier_stock(store, *runtime, source.get(), req, res);
                    } else {
                        supply(store, req, res);
                    }
                });
    server.Get(kPayPattern, [&store, demo](const httplib::Request& req, httplib::Response& res) {
        pay_page(store, demo, req, res);
    });
    // The pay button's POST exists only with demo, while the page itself is always served.
    if (demo) {
        server.PostForm(kPayPattern,
                        [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                            demo_pay(store, *runtime, req, res);
                        });
    }
}

}  // namespace lumora::api
