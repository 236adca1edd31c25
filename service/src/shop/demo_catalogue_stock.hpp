// Made-up credential lines for the demo pools, in the shapes real deliveries
// have ("mailbox----password----recovery mailbox" and the like). They open
// nothing: every name and password is generated here.
#pragma once

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace lumora::shop {

// `pool` is one stock entry of the demo file: {"count", "format", and per format
// "domain", "countryCode", "note"}. Formats: "mail", "social", "2fa",
// "phone", "membership", "code", "apikey". Throws std::invalid_argument for
// an unknown format.
std::vector<std::string> demo_credentials(const nlohmann::json& pool, std::mt19937& random);

// The delivery format shown under a product's description, in Chinese and
// English markdown.
std::string delivery_format_zh(const std::string& format);
std::string delivery_format_en(const std::string& format);

}  // namespace lumora::shop
