// Filling an empty store with the demo data of a --demo run.
#pragma once

#include <string_view>

#include "store/store.hpp"

namespace lumora::shop {

// Writes the settings of `settings_json` (see demo_settings_json) when the
// settings table is empty, all in one transaction, and returns how many were
// written: 0 when the store already had settings. Throws
// std::invalid_argument when the JSON is not such an object.
int seed_demo_settings(store::Store& store, std::string_view settings_json);

// Writes the chat's FAQ entries of `faqs_json` (see demo_support_faqs_json)
// when there are none yet, in one transaction, and returns how many were
// written. Throws std::invalid_argument when the JSON is not such an array.
int seed_demo_faqs(store::Store& store, std::string_view faqs_json);

}  // namespace lumora::shop
