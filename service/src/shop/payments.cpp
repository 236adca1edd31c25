/*
 * Turns an order's dollar price into a payment request the buyer can act on. One fixed table of
 * accepted currencies feeds the other functions: find_currency looks codes up in it, pay_options
 * lists it for the page, and quote_crypto reads one entry to build a request. That request holds a
 * random address in the network's form, the amount converted and rounded up to the coin's
 * precision, and a numeric memo where the entry asks for one. WeChat payments are named by a code
 * of kPayCodeLength letters and digits, which is_pay_code checks and the two URL builders embed.
 */
#include "shop/payments.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "shop/orders_random.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

// Character sets for random_text; each address style below draws its body only from the set its
// network writes addresses in.
constexpr std::string_view kBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr std::string_view kBech32 = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::string_view kBase64Url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kPayCodeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Minimums follow what each network's fees make sensible; prices are a
// fixed snapshot, good enough for a stand-in that never moves real coins.
constexpr std::array kCurrencies{
    CryptoCurrency{"usdttrc20", "USDT", "TRC20", 100, 1, 2, AddressStyle::Tron, false},
    CryptoCurrency{"usdterc20", "USDT", "ERC20", 1500, 1, 2, AddressStyle::Evm, false},
    CryptoCurrency{"usdtbsc", "USDT", "BEP20", 100, 1, 2, AddressStyle::Evm, false},
    CryptoCurrency{"usdcsol", "USDC", "Solana", 100, 1, 2, AddressStyle::Solana, false},
    CryptoCurrency{"trx", "TRX", "Tron", 100, 0.12, 6, AddressStyle::Tron, false},
    CryptoCurrency{"eth", "ETH", "ERC20", 1000, 3200, 6, AddressStyle::Evm, false},
    CryptoCurrency{"bnbbsc", "BNB", "BSC", 200, 580, 6, AddressStyle::Evm, false},
    CryptoCurrency{"sol", "SOL", "sol", 100, 150, 6, AddressStyle::Solana, false},
    CryptoCurrency{"btc", "BTC", "btc", 2000, 68000, 8, AddressStyle::Bitcoin, false},
    CryptoCurrency{"ltc", "LTC", "ltc", 200, 80, 6, AddressStyle::Litecoin, false},
    CryptoCurrency{"xrp", "XRP", "XRP Ledger", 200, 0.55, 6, AddressStyle::Ripple, true},
    CryptoCurrency{"ton", "TON", "TON", 100, 6.2, 6, AddressStyle::Ton, true},
};

// Copies the prefix and appends the rest, e.g. "0x" with 40 hex characters gives a 42-character
// address.
std::string prefixed(std::string_view prefix, const std::string& rest) {
    std::string out(prefix);
    out += rest;
    return out;
}

// Prefix and body length are fixed per style, so all addresses of one style have one length: Tron
// is T plus 33 Base58 characters, 34 in all; Bitcoin is bc1q plus 38 Bech32 characters, 42 in all;
// Solana has no prefix.
std::string demo_address(AddressStyle style) {
    switch (style) {
        case AddressStyle::Tron:
            return prefixed("T", random_text(kBase58, 33));
        case AddressStyle::Evm:
            return prefixed("0x", random_text(kHex, 40));
        case AddressStyle::Solana:
            return random_text(kBase58, 44);
        case AddressStyle::Bitcoin:
            return prefixed("bc1q", random_text(kBech32, 38));
        case AddressStyle::Litecoin:
            return prefixed("ltc1q", random_text(kBech32, 38));
        case AddressStyle::Ripple:
            return prefixed("r", random_text(kBase58, 33));
        case AddressStyle::Ton:
            return prefixed("UQ", random_text(kBase64Url, 46));
    }
    return {};
}

// A tag or comment that never starts with 0, so no wallet drops a digit.
std::string demo_memo(AddressStyle style) {
    // Ripple tags get 9 digits: with the first digit nonzero, the largest is 999999999, below
    // 4294967295, the top of a 32-bit destination tag; every other style gets 10.
    const std::size_t length = style == AddressStyle::Ripple ? 9 : 10;
    return random_text("123456789", 1) + random_text(kDigits, length - 1);
}

}  // namespace

std::span<const CryptoCurrency> crypto_currencies() { return kCurrencies; }

std::string currency_name(const CryptoCurrency& currency) {
    std::string name(currency.label);
    if (!currency.network.empty()) {
        name += " (" + std::string(currency.network) + ")";
    }
    return name;
}

// Works on the magnitude, so -1205 and 1205 both give "12.05": 12 whole dollars, then a padding 0
// because 5 is below 10.
std::string dollars_text(std::int64_t cents) {
    const std::int64_t whole = cents < 0 ? -cents : cents;
    return std::to_string(whole / 100) + "." + (whole % 100 < 10 ? "0" : "") +
           std::to_string(whole % 100);
}

// Linear scan in table order; the pointer refers into the static table and stays valid for the
// program's life.
const CryptoCurrency* find_currency(std::string_view value) {
    for (const CryptoCurrency& currency : kCurrencies) {
        if (util::equals_ignoring_case(currency.value, value)) {
            return &currency;
        }
    }
    return nullptr;
}

// One object per table entry, in table order; minUsd turns cents into dollars, e.g. 1500 for USDT
// on ERC20 becomes 15, and logoUrl is always null.
wire::Value pay_options() {
    std::vector<wire::Value> options;
    options.reserve(kCurrencies.size());
    for (const CryptoCurrency& currency : kCurrencies) {
        options.push_back(wire::Value::object({
            {"value", wire::Value(currency.value)},
            {"label", wire::Value(currency.label)},
            {"network", wire::Value(currency.network)},
            {"minUsd", wire::Value(static_cast<double>(currency.min_usd_cents) / 100.0)},
            {"logoUrl", wire::Value(nullptr)},
        }));
    }
    return wire::Value::array(std::move(options));
}

std::string crypto_amount(const CryptoCurrency& currency, std::int64_t usd_cents) {
    // Worked example for BTC (68000 per unit, 8 decimals) and 1250 cents: units is 0.000183823...,
    // times 1e8 is 18382.35, ceil gives 18383, printed as 0.00018383.
    const double scale = std::pow(10.0, currency.decimals);
    const double units = static_cast<double>(usd_cents) / 100.0 / currency.usd_per_unit;
    // Rounded up, so that the buyer never sends less than the order costs;
    // the small epsilon keeps an exact amount (12.50 USDT) from growing a unit.
    const double steps = std::ceil(units * scale - 1e-6);
    std::array<char, 64> buffer{};
    // Prints exactly `decimals` digits after the point, e.g. 1250 cents in USDT prints "12.50"
    // before trimming.
    std::snprintf(buffer.data(), buffer.size(), "%.*f", currency.decimals, steps / scale);
    std::string text(buffer.data());
    // Trims only when a point exists, so a zero-decimal amount such as "100" keeps its zeros;
    // "12.50" becomes "12.5" and "3.00" becomes "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

CryptoPayment quote_crypto(const CryptoCurrency& currency, std::int64_t usd_cents) {
    CryptoPayment payment;
    payment.currency = std::string(currency.value);
    payment.network = std::string(currency.network);
    payment.address = demo_address(currency.style);
    payment.amount = crypto_amount(currency, usd_cents);
    // memo stays empty unless the currency is flagged, which in the table is only xrp and ton.
    if (currency.needs_memo) {
        payment.memo = demo_memo(currency.style);
    }
    return payment;
}

std::string new_pay_code() { return random_text(kPayCodeAlphabet, kPayCodeLength); }

// Accepts only text of exactly kPayCodeLength characters, each from the same 62-character alphabet
// new_pay_code draws from.
bool is_pay_code(std::string_view text) {
    if (text.size() != kPayCodeLength) {
        return false;
    }
    for (const char c : text) {
        if (kPayCodeAlphabet.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string wechat_pay_url(std::string_view code) {
    return "weixin://wxpay/bizpayurl?pr=" + std::string(code);
}

// The origin is joined as given, so one that ends in a slash yields a doubled slash before /api.
std::string wechat_qr_url(std::string_view service_origin, std::string_view code) {
    return std::string(service_origin) + "/api/orders/wx-qr/" + std::string(code) + ".svg";
}

}  // namespace lumora::shop
