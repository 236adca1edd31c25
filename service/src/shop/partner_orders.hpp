// Orders placed at the partner account marketplace. The partner takes the
// payment on its own page and delivers; the shop hands the buyer over and
// keeps a record. The stand-in plays the partner too: its orders wait on a
// payment page the service itself serves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "store/database.hpp"

namespace lumora::shop {

struct PartnerPaymentSystem {
    std::string_view code;
    std::string_view label;
};

// The partner's crypto payment systems, as the order form offers them.
inline constexpr std::array<PartnerPaymentSystem, 7> kPartnerPaymentSystems{{
    {"109", "LTC"},
    {"111", "BTC"},
    {"110", "ETH"},
    {"104", "USDT TRC20"},
    {"102", "USDT ERC20"},
    {"105", "BNB"},
    {"106", "TRX"},
}};

const PartnerPaymentSystem* find_partner_payment_system(std::string_view code);

struct NewPartnerOrder {
    std::int64_t product_id = 0;
    std::int64_t quantity = 0;
    std::string email;
    std::string payment_system;  // a code of kPartnerPaymentSystems
};

struct PartnerOrder {
    std::string order_id;
    std::int64_t product_id = 0;
    std::string title;
    std::int64_t quantity = 0;
    std::string email;
    std::string payment_system;
    std::int64_t amount_cents = 0;  // US cents, the listing's price × quantity
    bool paid = false;
};

enum class PartnerProblem { UnknownProduct, OutOfStock };

// Writes the order at the listing's price, inside the caller's transaction.
std::variant<PartnerOrder, PartnerProblem> place_partner_order(store::Database& db,
                                                               const NewPartnerOrder& order,
                                                               std::int64_t now);

std::optional<PartnerOrder> find_partner_order(store::Database& db, std::string_view order_id);

// Stands in for the partner's payment: marks a waiting order paid and takes
// its units off the listing's stock. False when it was not waiting.
bool mark_partner_order_paid(store::Database& db, std::string_view order_id, std::int64_t now);

// What a variant can supply right now (its available lines); nothing for an
// unknown variant.
std::optional<std::int64_t> variant_supply(store::Database& db, std::int64_t variant_id);

}  // namespace lumora::shop
