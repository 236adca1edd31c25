// Reading and checking what an order form sends to orders.create. Every
// refusal is a BAD_REQUEST whose message the page shows as it stands, so each
// says in plain Chinese what to change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shop/catalogue_products.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

struct OrderRequest {
    std::int64_t product_id = 0;
    std::int64_t num = 0;
    std::string email;
    std::string payment;  // kPayWechat or kPayCrypto
    std::optional<std::string> subcategory;
    std::optional<std::int64_t> variant_id;
    std::optional<std::int64_t> logical_variant_id;
    std::optional<std::string> pay_currency;  // checked against the accepted list
    std::string locale = "zh";
    std::optional<std::string> session_token;
};

// Throws rpc::Error BAD_REQUEST.
OrderRequest read_order_request(const wire::Value& input);

// Only what is bought (product_id, num, subcategory, variantExternalId,
// logicalVariantId, locale): the members every way of paying shares. Throws
// rpc::Error BAD_REQUEST.
OrderRequest read_order_choice(const wire::Value& input);

// An address a receipt can be sent to: local part of letters, digits and
// . _ % + -, a dotted domain ending in a label of letters.
bool is_order_email(std::string_view email);

// The quantity against the offer's limits and what is left in its pool.
// Throws rpc::Error BAD_REQUEST.
void check_quantity(const Offer& offer, std::int64_t num, std::int64_t available);

// A logical variant named by the order must be the variant's own. Throws
// rpc::Error BAD_REQUEST.
void check_logical_variant(const Offer& offer, const OrderRequest& request);

// Refuses a problem find_offer reported. Throws rpc::Error BAD_REQUEST.
[[noreturn]] void refuse_offer(OfferProblem problem);

// The offer the request buys, once it exists, its logical variant matches
// and the quantity fits its limits and the stock left; prices at `rate`
// yuan per dollar. Throws rpc::Error BAD_REQUEST otherwise.
Offer orderable_offer(store::Database& db, const OrderRequest& request, double rate);

}  // namespace lumora::shop
