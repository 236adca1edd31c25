/*
 * Registers the service's own procedures; system.ping answers with a fixed ok and the wall clock
 * in whole milliseconds since the epoch, wrapped as a date.
 */
#include "rpc/system_procedures.hpp"

#include <chrono>

namespace lumora::rpc {

void register_system_procedures(Router& router) {
    router.query("system.ping", [](const Context&, const wire::Value&) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        return wire::Value::object({
            {"ok", wire::Value(true)},
            {"time", wire::Value::date(static_cast<double>(ms))},
        });
    });
}

}  // namespace lumora::rpc
