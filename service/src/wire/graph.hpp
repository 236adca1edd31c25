// Walking a value graph without recursion.
#pragma once

#include <vector>

#include "wire/value.hpp"

namespace lumora::wire::detail {

// The contents of a container that has none yet (shared, never written).
const Node& empty_node();

// A handle to every container reachable from v (v included when it is one),
// each once.
std::vector<Value> reachable_containers(const Value& v);

// Empties one container (its items, members or entries).
void clear_container(Value& v);

}  // namespace lumora::wire::detail
