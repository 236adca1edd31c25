/*
 * Input helpers shared by the catalogue console procedures. Ids arrive either as JSON numbers,
 * which rpc::InputReader checks against 1..kMaxId, or as decimal strings. staff_only wraps a plain
 * function pointer in staff_handler and turns CatalogueRefused into rpc::Error codes.
 */
#include "shop/catalogue_admin_input.hpp"

#include <stdexcept>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/admin_guard.hpp"
#include "shop/catalogue_codes.hpp"
#include "store/store.hpp"

namespace lumora::shop::catalogue_input {
namespace {

std::int64_t id_value(const wire::Value& value, std::string_view field) {
    if (value.is(wire::Kind::String)) {
        const std::string& text = value.as_text();
        // Text must be 1 to 15 ASCII digits. That keeps stoll from overflowing and keeps every
        // text id below kMaxId (2^53, a 16-digit number). "0", "", "-4" and "12a" all become 0 and
        // are refused.
        const bool digits = !text.empty() && text.size() <= 15 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        const std::int64_t id = digits ? std::stoll(text) : 0;
        if (id < 1) {
            throw rpc::Error("BAD_REQUEST", std::string(field) + " 必须是正整数编号");
        }
        return id;
    }
    // Any other kind of value is wrapped in a one-field object, so InputReader's range check and
    // message apply to it.
    const wire::Value holder = wire::Value::object({{std::string(field), value}});
    return rpc::InputReader(holder).require_int(field, 1, kMaxId);
}

}  // namespace

// The whole input is wrapped under "id", so a bare number is checked exactly like a named field.
std::int64_t bare_id(const wire::Value& input) {
    const wire::Value holder = wire::Value::object({{"id", input}});
    return rpc::InputReader(holder).require_int("id", 1, kMaxId);
}

std::int64_t flexible_id(const rpc::InputReader& in, std::string_view field) {
    const wire::Value* value = in.member(field);
    if (value == nullptr) {
        throw rpc::Error("BAD_REQUEST", "缺少字段 " + std::string(field));
    }
    return id_value(*value, field);
}

std::vector<std::int64_t> id_list(const wire::Value* value, std::string_view field) {
    // Null, a non-array, or more than kMaxIds entries is refused before any item is read.
    // Duplicates pass here and are left to the caller.
    if (value == nullptr || !value->is(wire::Kind::Array) || value->items().size() > kMaxIds) {
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 必须是编号列表");
    }
    std::vector<std::int64_t> ids;
    for (const wire::Value& item : value->items()) {
        ids.push_back(id_value(item, field));
    }
    return ids;
}

rpc::Handler staff_only(const std::shared_ptr<const OrderRuntime>& runtime, Work work) {
    return staff_handler(runtime,
                         [work](store::Database& db, const wire::Value& input, std::int64_t now) {
                             try {
                                 return work(db, input, now);
                             } catch (const CatalogueRefused& refused) {
                                 // NotFound and Conflict get their own codes. BadRequest falls
                                 // through to the final throw, and so does any other kind value.
                                 switch (refused.kind()) {
                                     case CatalogueRefused::Kind::NotFound:
                                         throw rpc::Error("NOT_FOUND", refused.what());
                                     case CatalogueRefused::Kind::Conflict:
                                         throw rpc::Error("CONFLICT", refused.what());
                                     case CatalogueRefused::Kind::BadRequest:
                                         break;
                                 }
                                 throw rpc::Error("BAD_REQUEST", refused.what());
                             }
                         });
}

wire::Value done() { return wire::Value::object({{"ok", wire::Value(true)}}); }

}  // namespace lumora::shop::catalogue_input
