// Procedures that belong to the service itself rather than to the shop.
#pragma once

#include "rpc/router.hpp"

namespace lumora::rpc {

// system.ping (query): {ok: true, time: <the service's clock as a Date>}.
void register_system_procedures(Router& router);

}  // namespace lumora::rpc
