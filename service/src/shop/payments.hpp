// The payment side of an order: the crypto currencies the shop accepts and
// the payment requests handed to the buyer. The providers themselves are
// outside this machine, so the addresses and links made here are stand-ins
// of the right form; nothing is ever sent to them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shop/orders.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

enum class AddressStyle { Tron, Evm, Solana, Bitcoin, Litecoin, Ripple, Ton };

struct CryptoCurrency {
    std::string_view value;    // the code the page sends as payCurrency
    std::string_view label;    // display name
    std::string_view network;  // may be empty
    std::int64_t min_usd_cents = 0;
    double usd_per_unit = 1;  // the demo's fixed market price
    int decimals = 2;         // how finely the amount is written
    AddressStyle style = AddressStyle::Tron;
    bool needs_memo = false;  // a destination tag or comment must go with the transfer
};

std::span<const CryptoCurrency> crypto_currencies();
// "USDT (TRC20)"; the label alone when the network is empty.
std::string currency_name(const CryptoCurrency& currency);
// Whole cents as dollars with two decimals, without the sign: "12.50".
std::string dollars_text(std::int64_t cents);
// Case-insensitive; nullptr for a currency the shop does not take.
const CryptoCurrency* find_currency(std::string_view value);

// nowpayments.payOptions: [{value, label, network, minUsd, logoUrl}].
wire::Value pay_options();

// A payment request for `usd_cents` in the currency: a fresh address of the
// network's form, the amount rounded up to the currency's precision, and a
// memo where the network needs one.
CryptoPayment quote_crypto(const CryptoCurrency& currency, std::int64_t usd_cents);

// The amount of crypto for the dollar cents, rounded up, as decimal text
// without trailing zeros ("12.5", "0.00018383").
std::string crypto_amount(const CryptoCurrency& currency, std::int64_t usd_cents);

// WeChat Pay: a random code names the payment; the link the buyer's phone
// opens carries it, and the QR image is served under the service's origin.
inline constexpr std::size_t kPayCodeLength = 20;
std::string new_pay_code();
bool is_pay_code(std::string_view text);
std::string wechat_pay_url(std::string_view code);
std::string wechat_qr_url(std::string_view service_origin, std::string_view code);

}  // namespace lumora::shop
