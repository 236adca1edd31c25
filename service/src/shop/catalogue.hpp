// What the storefront's catalogue reads: the whole snapshot of products, the
// public platforms and their account types, and the exchange rate that turns
// dollar prices into yuan.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// Yuan per US dollar, kept by staff in the settings; 6.7 until they set one.
inline constexpr std::string_view kExchangeRateKey = "exchange_rate_usd_cny";
inline constexpr double kDefaultExchangeRate = 6.7;
// The shop's review mode: only products marked for it are listed.
inline constexpr std::string_view kAuditModeKey = "audit_mode";

// The stored rate when it is a number from 0.01 to 1000, else the default.
double exchange_rate(store::Database& db);
bool audit_mode(store::Database& db);

// Money kept in cents of a currency, as the page's decimal amount.
inline double from_cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }
// Dollar cents at the rate, rounded to yuan fen.
std::int64_t usd_cents_to_fen(std::int64_t usd_cents, double rate);
// Yuan fen at the rate, rounded to dollar cents.
std::int64_t fen_to_usd_cents(std::int64_t fen, double rate);

// A product key of the storefront's routes: "d-12" or "12" for the shop's
// own product 12, "a-7" for partner listing 7.
struct ProductKey {
    bool partner = false;
    std::int64_t number = 0;
};
std::optional<ProductKey> parse_product_key(std::string_view key);

// unifiedProducts.baseProducts: {items, rate, auditMode}. Own products come
// first in the shop's order, partner listings after them; in review mode only
// own products marked for it.
wire::Value catalogue_snapshot(store::Database& db);

// unifiedProducts.categories: each enabled platform with its enabled types
// and how many listed products each holds.
wire::Value category_groups(store::Database& db);

// categories.publicList: the enabled platforms with icon and names.
wire::Value public_categories(store::Database& db);

}  // namespace lumora::shop
