/*
 * Turns the raw wire input of an order into a checked OrderRequest, then checks it against the
 * catalogue. read_order_choice reads the product, quantity, variant keys and locale, and
 * read_order_request adds the e-mail, payment method, crypto currency and session token.
 * orderable_offer then resolves the offer and checks the variant grouping and quantity against the
 * offer's rules and the remaining stock. Every problem throws a BAD_REQUEST rpc::Error through
 * refuse, with a message meant for the buyer.
 */
#include "shop/orders_request.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "rpc/error.hpp"
#include "shop/orders.hpp"
#include "shop/payments.hpp"
#include "shop/stock.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxEmailChars = 254;
constexpr std::size_t kMaxTextChars = 64;
constexpr std::size_t kMaxTokenChars = 256;
// Integers the page can send exactly (2^53).
constexpr double kMaxExactInteger = 9007199254740992.0;
// Only these locales are copied into a request; any other value leaves the request's locale
// unchanged.
constexpr std::array<std::string_view, 4> kLocales{"zh", "en", "ja", "ko"};

// Because refuse is noreturn, key_member and refuse_offer can end on it without returning a value.
[[noreturn]] void refuse(const std::string& message) { throw rpc::Error("BAD_REQUEST", message); }

// Absent, undefined and null members all count as missing.
const wire::Value* member(const wire::Value& input, std::string_view name) {
    const wire::Value* value = input.find(name);
    if (value == nullptr || value->is(wire::Kind::Undefined) || value->is(wire::Kind::Null)) {
        return nullptr;
    }
    return value;
}

// Only finite whole numbers from min up to 2^53 are accepted. With min 1, 3.0 gives 3, while 2.5,
// 0, NaN or a string give nothing, and the caller chooses the message.
std::optional<std::int64_t> whole_number(const wire::Value* value, double min) {
    if (value == nullptr || !value->is(wire::Kind::Number)) {
        return std::nullopt;
    }
    const double number = value->as_number();
    if (!std::isfinite(number) || std::trunc(number) != number || number < min ||
        number > kMaxExactInteger) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

// A missing member gives nothing. A member that is not a string, or is longer than max_bytes
// bytes, is refused with the caller's message; the limit counts bytes, not characters.
std::optional<std::string> text(const wire::Value& input, std::string_view name,
                                std::size_t max_bytes, const std::string& message) {
    const wire::Value* value = member(input, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is(wire::Kind::String) || value->as_text().size() > max_bytes) {
        refuse(message);
    }
    return value->as_text();
}

std::string trimmed(std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = value.find_last_not_of(" \t\r\n");
    return std::string(value.substr(first, last - first + 1));
}

std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Variant keys travel as numbers, or as their digits for safety.
std::optional<std::int64_t> key_member(const wire::Value& input, std::string_view name) {
    const wire::Value* value = member(input, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Strings must be 1 to 15 digits with no leading zero, which keeps them below 2^53 and within
    // stoll's range. For example, "42" gives 42, while "042", "0" and "4.2" are refused.
    if (const std::optional<std::int64_t> number = whole_number(value, 1)) {
        return number;
    }
    if (value->is(wire::Kind::String)) {
        const std::string& digits = value->as_text();
        if (!digits.empty() && digits.size() <= 15 && digits.front() != '0' &&
            digits.find_first_not_of("0123456789") == std::string::npos) {
            return std::stoll(digits);
        }
    }
    // Any other value that is present, such as a boolean or 0, is refused rather than ignored.
    refuse("所选款式无效，请重新选择");
}

}  // namespace

bool is_order_email(std::string_view email) {
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.size() > kMaxEmailChars) {
        return false;
    }
    const std::string_view local = email.substr(0, at);
    const std::string_view domain = email.substr(at + 1);
    for (const char c : local) {
        if (!is_letter(c) && !is_digit(c) &&
            std::string_view("._%+-").find(c) == std::string_view::npos) {
            return false;
        }
    }
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    for (const char c : domain.substr(0, dot)) {
        if (!is_letter(c) && !is_digit(c) && c != '.' && c != '-') {
            return false;
        }
    }
    const std::string_view top = domain.substr(dot + 1);
    if (top.size() < 2 || top.size() > 63) {
        return false;
    }
    for (const char c : top) {
        if (!is_letter(c)) {
            return false;
        }
    }
    return true;
}

OrderRequest read_order_choice(const wire::Value& input) {
    if (!input.is(wire::Kind::Object)) {
        refuse("下单信息格式不正确，请刷新页面后重试");
    }
    OrderRequest request;
    const std::optional<std::int64_t> product = whole_number(member(input, "product_id"), 1);
    if (!product) {
        refuse("请选择要购买的商品");
    }
    request.product_id = *product;

    const std::optional<std::int64_t> num = whole_number(member(input, "num"), 1);
    if (!num) {
        refuse("购买数量必须是正整数");
    }
    request.num = *num;

    request.subcategory = text(input, "subcategory", kMaxTextChars, "所选类型无效，请重新选择");
    request.variant_id = key_member(input, "variantExternalId");
    request.logical_variant_id = key_member(input, "logicalVariantId");

    const std::optional<std::string> locale = text(input, "locale", kMaxTextChars, "语言参数无效");
    for (const std::string_view known : kLocales) {
        if (locale == known) {
            request.locale = std::string(known);
        }
    }
    return request;
}

OrderRequest read_order_request(const wire::Value& input) {
    OrderRequest request = read_order_choice(input);
    // The raw field may run 16 bytes past the address limit so that surrounding whitespace can be
    // trimmed before is_order_email applies the 254 limit.
    const std::optional<std::string> email =
        text(input, "email", kMaxEmailChars + 16, "请输入有效的邮箱地址");
    request.email = lower_ascii(trimmed(email.value_or("")));
    if (!is_order_email(request.email)) {
        refuse("请输入有效的邮箱地址");
    }

    request.payment = text(input, "payment", kMaxTextChars, "不支持的支付方式").value_or("");
    if (request.payment == "支付宝") {
        refuse("支付宝支付暂未开放，请选择微信支付或加密货币");
    }
    if (request.payment != kPayWechat && request.payment != kPayCrypto) {
        refuse("不支持的支付方式，请选择微信支付或加密货币");
    }
    if (request.payment == kPayCrypto) {
        const std::optional<std::string> currency =
            text(input, "payCurrency", kMaxTextChars, "不支持的加密货币币种");
        if (!currency || currency->empty()) {
            refuse("请选择加密货币币种");
        }
        const CryptoCurrency* known = find_currency(*currency);
        if (known == nullptr) {
            refuse("不支持的加密货币币种，请重新选择");
        }
        // The request keeps the currency's value as the currency list spells it, not the buyer's
        // text, so that price_order can look it up again.
        request.pay_currency = std::string(known->value);
    }

    std::optional<std::string> token = text(input, "sessionToken", kMaxTokenChars, "登录状态无效");
    if (token && !token->empty()) {
        request.session_token = std::move(token);
    }
    return request;
}

// Checks run in this order: sold out, then the offer's quantity rules, then the remaining stock.
// With min 5, step 5 and max 50, 12 fails because (12 − 5) % 5 = 2; 15 passes the rules but is
// refused if only 10 remain.
void check_quantity(const Offer& offer, std::int64_t num, std::int64_t available) {
    if (available <= 0) {
        refuse("该商品已售罄，暂时无法下单");
    }
    const bool stepped = offer.min_qty > 1 || offer.step > 1;
    if (num < offer.min_qty || num > offer.max_qty || (num - offer.min_qty) % offer.step != 0) {
        if (stepped) {
            refuse("购买数量需不少于 " + std::to_string(offer.min_qty) + " 件，并按 " +
                   std::to_string(offer.step) + " 件递增，每单最多 " +
                   std::to_string(offer.max_qty) + " 件");
        }
        refuse("每单可购买 " + std::to_string(offer.min_qty) + " 至 " +
               std::to_string(offer.max_qty) + " 件");
    }
    if (num > available) {
        refuse("库存不足，当前仅剩 " + std::to_string(available) + " 件");
    }
}

void check_logical_variant(const Offer& offer, const OrderRequest& request) {
    // The page names the grouping it showed; when staff regrouped the
    // variant since, the buyer should see the new offer before paying.
    if (request.logical_variant_id && request.logical_variant_id != offer.logical_variant_id) {
        refuse("所选款式已更新，请刷新页面后重新选择");
    }
}

// Each case ends in refuse, which never returns, so no case falls through; the call after the
// switch covers values outside the enum.
void refuse_offer(OfferProblem problem) {
    switch (problem) {
        case OfferProblem::UnknownProduct:
            refuse("商品不存在或已下架");
        case OfferProblem::VariantRequired:
            refuse("请选择商品款式");
        case OfferProblem::UnknownVariant:
            refuse("所选款式不存在或已下架，请重新选择");
    }
    refuse("商品不存在或已下架");
}

Offer orderable_offer(store::Database& db, const OrderRequest& request, double rate) {
    std::variant<Offer, OfferProblem> found =
        find_offer(db, request.product_id, request.subcategory, request.variant_id, rate);
    if (const auto* problem = std::get_if<OfferProblem>(&found)) {
        refuse_offer(*problem);
    }
    Offer offer = std::get<Offer>(std::move(found));
    check_logical_variant(offer, request);
    // Stock counted here can still change before the order is written; in that case create_order
    // returns nothing and create refuses the order.
    check_quantity(offer, request.num, available_stock(db, offer.pool));
    return offer;
}

}  // namespace lumora::shop
