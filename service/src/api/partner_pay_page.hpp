// The partner marketplace's payment page, as the stand-in serves it: what
// the order is for and what it costs. Every value is escaped, and the page
// is sent with a Content-Security-Policy that allows no script at all and
// only the page's own style block, so nothing from an order can run.
#pragma once

#include <string>

#include "shop/partner_orders.hpp"

namespace lumora::api {

// The policy the page must be sent with.
const std::string& partner_pay_page_policy();

// With demo set, a waiting order's page carries a form that marks it paid
// (a POST to the page's own address).
std::string partner_pay_page(const shop::PartnerOrder& order, bool demo);

// The page for an order number nobody placed.
std::string partner_pay_page_missing();

}  // namespace lumora::api
