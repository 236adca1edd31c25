/*
 * Builds the HTML payment page for a partner order and the Content-Security-Policy it is served
 * with. The policy carries a SHA-256 hash of the one inline style block, and page() puts that same
 * kStyle text into the page byte for byte, so the page's own style is the only one allowed.
 * partner_pay_page fills a definition list with escaped order fields, then adds one of three
 * endings depending on whether the order is paid and whether demo mode is on.
 */
#include "api/partner_pay_page.hpp"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <string_view>

#include "api/mail_paths.hpp"
#include "shop/payments.hpp"

namespace lumora::api {
namespace {

// Any edit here changes the hash in the policy too, because style_source() hashes these exact
// bytes; page() must insert kStyle unchanged or the browser will drop the style.
constexpr std::string_view kStyle =
    "body{font:15px/1.5 system-ui,sans-serif;margin:0 auto;max-width:520px;padding:32px 20px;"
    "color:#17221d;background:#f5f1e8}"
    "main{background:#fff;border:1px solid #ecd7b5;border-radius:14px;padding:22px 24px}"
    "h1{font-size:20px;margin:0 0 14px}dl{display:grid;grid-template-columns:auto 1fr;"
    "gap:6px 16px;margin:0 0 18px}dt{color:#5b6b63}dd{margin:0;word-break:break-all}"
    ".paid{color:#1a7f37;font-weight:600}.note{color:#5b6b63;font-size:13px}"
    "button{font:inherit;padding:10px 18px;border:0;border-radius:10px;background:#17221d;"
    "color:#fff;cursor:pointer}";

// 'sha256-…' of the style block: the policy names exactly this style, so an
// injected style (or anything else) would not apply.
std::string style_source() {
    // EVP_MAX_MD_SIZE is large enough for any digest; SHA-256 fills 32 bytes of it and reports
    // that count in length.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(kStyle.data(), kStyle.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("SHA-256 failed");
    }
    // Base64 of 32 bytes is 44 characters (11 groups of 4), plus the terminating NUL
    // EVP_EncodeBlock writes, so 64 bytes is enough.
    std::array<unsigned char, 64> encoded{};
    const int written = EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(length));
    return "'sha256-" +
           std::string(reinterpret_cast<const char*>(encoded.data()),
                       static_cast<std::size_t>(written)) +
           "'";
}

// Only the title is escaped here; content is inserted as it is, so callers must escape every value
// they place in it, as row() does.
std::string page(std::string_view title, const std::string& content) {
    return "<!doctype html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<meta name=\"referrer\" content=\"same-origin\"><title>" +
           html_escape(title) + "</title><style>" + std::string(kStyle) +
           "</style></head><body><main>" + content + "</main></body></html>\n";
}

std::string row(std::string_view label, const std::string& value) {
    return "<dt>" + html_escape(label) + "</dt><dd>" + html_escape(value) + "</dd>";
}

}  // namespace

// Built once, on the first call, as a function-local static; each later call returns the same
// string, so the hash is computed only once.
const std::string& partner_pay_page_policy() {
    static const std::string policy = "default-src 'none'; style-src " + style_source() +
                                      "; form-action 'self'; frame-ancestors 'none';"
                                      " base-uri 'none'";
    return policy;
}

// When the payment system code is not found, the page shows the raw code instead of a label, still
// escaped by row().
std::string partner_pay_page(const shop::PartnerOrder& order, bool demo) {
    const shop::PartnerPaymentSystem* system =
        shop::find_partner_payment_system(order.payment_system);
    std::string content = "<h1>订单支付 · Order payment</h1><dl>";
    content += row("订单号 Order", order.order_id);
    content += row("商品 Product", order.title);
    content += row("数量 Quantity", std::to_string(order.quantity));
    content += row("邮箱 E-mail", order.email);
    content += row("支付方式 Pay with",
                   system != nullptr ? std::string(system->label) : order.payment_system);
    std::string amount = "$";
    amount += shop::dollars_text(order.amount_cents);
    content += row("金额 Amount", amount);
    content += "</dl>";
    // A paid order never shows the form, even in demo mode, so it cannot be marked paid twice from
    // this page.
    if (order.paid) {
        content += "<p class=\"paid\">已支付 · Paid</p>";
    } else if (demo) {
        // The form posts to this same address; the service refuses such a
        // POST from any other origin.
        content += "<form method=\"post\" action=\"/api/accsmarket/pay/" +
                   html_escape(order.order_id) +
                   "\"><button type=\"submit\">标记为已支付（演示）· Mark as paid (demo)</button>"
                   "</form><p class=\"note\">演示服务不收真实款项。The demo takes no real "
                   "payments.</p>";
    } else {
        content +=
            "<p class=\"note\">等待支付。此替身服务不收真实款项。Waiting for payment; "
            "this stand-in service takes no real payments.</p>";
    }
    // page() escapes this title, so an order id containing markup is shown as text.
    return page("订单支付 · " + order.order_id, content);
}

std::string partner_pay_page_missing() {
    return page("订单不存在", "<h1>订单不存在 · No such order</h1>");
}

}  // namespace lumora::api
