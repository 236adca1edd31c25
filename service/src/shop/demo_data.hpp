// Demo data compiled into the service from the JSON files in service/demo/,
// so that a demo run needs nothing beside the executable.
#pragma once

#include <string_view>

namespace lumora::shop {

// An object of setting key -> value (text, flag, number, or an object/array
// that is stored as its JSON text).
std::string_view demo_settings_json();

}  // namespace lumora::shop
