// Demo data compiled into the service from the JSON files in service/demo/,
// so that a demo run needs nothing beside the executable.
#pragma once

#include <string_view>

namespace lumora::shop {

// An object of setting key -> value (text, flag, number, or an object/array
// that is stored as its JSON text).
std::string_view demo_settings_json();

// An array of the chat's FAQ entries: {category, questionZh, answerZh,
// questionEn, answerEn}, in the order they are offered.
std::string_view demo_support_faqs_json();

}  // namespace lumora::shop
