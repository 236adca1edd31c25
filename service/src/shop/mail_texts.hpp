// What the shop's mails say, in the four languages of the storefront.
#pragma once

#include <string_view>

#include "shop/login_codes.hpp"
#include "shop/mail.hpp"
#include "shop/orders.hpp"

namespace lumora::shop {

// "zh", "en", "ja" or "ko"; anything else is written in Chinese.
Mail code_mail(std::string_view to, std::string_view code, CodePurpose purpose,
               std::string_view locale);

// The credentials of a delivered order, to its e-mail, in its locale.
Mail delivery_mail(const Order& order);

}  // namespace lumora::shop
