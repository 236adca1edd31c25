/*
 * Registers the staff procedures that list and edit logical variants, and turns their JSON input
 * into calls on the edit and listing functions. Each handler reads its fields through
 * rpc::InputReader, with length limits, integer ranges and allowed-value lists. A bad field
 * therefore throws before any database call. staff_only wraps each handler through staff_handler,
 * and register_logical_variant_procedures binds them to names as queries or mutations.
 */
#include "shop/logical_variant_procedures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "rpc/error.hpp"
#include "rpc/input_reader.hpp"
#include "shop/account_input.hpp"
#include "shop/admin_guard.hpp"
#include "shop/logical_variant_edits.hpp"
#include "shop/logical_variants.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxCodeChars = 64;
constexpr std::size_t kMaxLabelChars = 200;
constexpr std::size_t kMaxDescChars = 4000;
// 2^53, the largest range in which a JSON number read as a double still holds every integer
// exactly.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;
constexpr std::int64_t kMaxSortOrder = 1'000'000;
// manualCost arrives in dollars, and a million dollars is the ceiling before conversion to cents.
constexpr double kMaxManualDollars = 1'000'000;
constexpr std::array<std::string_view, 4> kFilters{"all", "merged", "single", "pending"};
constexpr std::array<std::string_view, 4> kPricingModes{"max", "min", "median", "manual"};
constexpr std::array<std::string_view, 2> kSourcingModes{"pool", "direct"};

std::optional<std::string> trimmed_text(const rpc::InputReader& in, std::string_view field,
                                        std::size_t max_chars) {
    const std::optional<std::string> text = in.optional_string(field, max_chars);
    // A missing field and one that trims to nothing both read as absent, and a present value comes
    // back trimmed.
    if (!text || util::trimmed(*text).empty()) {
        return std::nullopt;
    }
    return std::string(util::trimmed(*text));
}

template <std::size_t N>
std::optional<std::string> choice(const rpc::InputReader& in, std::string_view field,
                                  const std::array<std::string_view, N>& allowed) {
    std::optional<std::string> value = trimmed_text(in, field, kMaxCodeChars);
    // An absent or blank value passes as nullopt; any other value must match one entry exactly
    // after trimming.
    if (value && std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 的取值不受支持");
    }
    return value;
}

// Whether the input names the field at all, null included: for fields where
// null means something (inherit, no manual figure).
bool given(const wire::Value& input, std::string_view field) {
    // A present null counts as given; only a missing or undefined member does not.
    const wire::Value* value = input.is(wire::Kind::Object) ? input.find(field) : nullptr;
    return value != nullptr && !value->is(wire::Kind::Undefined);
}

std::optional<std::int64_t> manual_cents(const rpc::InputReader& in) {
    const wire::Value* value = in.member("manualCost");
    if (value == nullptr) {
        return std::nullopt;
    }
    // Rejects non-numbers, NaN, infinities, negatives and anything over the ceiling.
    if (!value->is(wire::Kind::Number) || !std::isfinite(value->as_number()) ||
        value->as_number() < 0 || value->as_number() > kMaxManualDollars) {
        throw rpc::Error("BAD_REQUEST", "manualCost 必须是不小于 0 的美元金额");
    }
    // Rounds to the nearest cent, with halves going away from zero: 0.125 dollars becomes 12.5 and
    // then 13 cents.
    return std::llround(value->as_number() * 100.0);
}

struct Codes {
    std::string category;
    std::string subcategory;
};

Codes codes(const rpc::InputReader& in) {
    // Both codes are required for every procedure that takes them, up to 64 characters each.
    in.require_object();
    return {in.require_string("category", kMaxCodeChars),
            in.require_string("subcategory", kMaxCodeChars)};
}

json list(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    const Codes c = codes(in);
    LogicalVariantQuery q;
    q.category = c.category;
    q.subcategory = c.subcategory;
    q.page = in.optional_int("page", 1, kMaxId).value_or(1);
    // Without pageSize, the default already in LogicalVariantQuery stands.
    q.page_size = in.optional_int("pageSize", 1, kLogicalVariantPageMax).value_or(q.page_size);
    q.filter = choice(in, "filter", kFilters).value_or("all");
    q.supplier_code = trimmed_text(in, "supplierCode", kMaxCodeChars);
    q.search = trimmed_text(in, "search", kMaxLabelChars);
    return list_logical_variants(db, q);
}

json pending(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    const Codes c = codes(in);
    return list_pending_logical_variants(db, c.category, c.subcategory);
}

json bulk_sourcing(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    const Codes c = codes(in);
    // An absent mode stays nullopt and is stored as NULL, which bulk_set_sourcing treats as
    // inheriting.
    const std::optional<std::string> mode = choice(in, "mode", kSourcingModes);
    return {{"updated", bulk_set_sourcing(db, c.category, c.subcategory, mode,
                                          trimmed_text(in, "supplierCode", kMaxCodeChars))}};
}

json bulk_display(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    const Codes c = codes(in);
    const bool enabled = in.require_bool("enabled");
    return {{"updated", bulk_set_enabled(db, c.category, c.subcategory, enabled,
                                         trimmed_text(in, "supplierCode", kMaxCodeChars))}};
}

json display(store::Database& db, const rpc::InputReader& in, const wire::Value& input) {
    in.require_object();
    const std::int64_t id = in.require_int("id", 1, kMaxId);
    DisplayChange change;
    change.enabled = in.optional_bool("enabled");
    change.sort_order = in.optional_int("sortOrder", -kMaxSortOrder, kMaxSortOrder);
    // Labels and descriptions are not trimmed here, so a blank text reaches set_display and clears
    // the column there.
    change.label_zh = in.optional_string("labelZh", kMaxLabelChars);
    change.label_en = in.optional_string("labelEn", kMaxLabelChars);
    change.desc_zh = in.optional_string("descZh", kMaxDescChars);
    change.desc_en = in.optional_string("descEn", kMaxDescChars);
    change.pricing_mode = choice(in, "pricingMode", kPricingModes);
    // Only a named field fills the outer optional; a given null fills it with an empty inner
    // value.
    if (given(input, "sourcingMode")) {
        change.sourcing_mode.emplace(choice(in, "sourcingMode", kSourcingModes));
    }
    if (given(input, "manualCost")) {
        change.manual_cost_cents.emplace(manual_cents(in));
    }
    set_display(db, id, change);
    return {{"ok", true}};
}

json primary(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    in.require_object();
    set_member_primary(db, in.require_int("externalId", 1, kMaxId));
    return {{"ok", true}};
}

json lock(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    in.require_object();
    const std::int64_t id = in.require_int("externalId", 1, kMaxId);
    set_member_locked(db, id, in.require_bool("locked"));
    return {{"ok", true}};
}

json remove(store::Database& db, const rpc::InputReader& in, const wire::Value&) {
    in.require_object();
    // Answers the variant the member now belongs to, which is its old one when it was the only
    // member.
    return {{"lvId", remove_member(db, in.require_int("externalId", 1, kMaxId))}};
}

using Work = json (*)(store::Database&, const rpc::InputReader&, const wire::Value&);

// The third argument staff_handler passes is unused here, and the JSON a Work returns is converted
// to a wire value.
rpc::Handler staff_only(const std::shared_ptr<const OrderRuntime>& runtime, Work work) {
    return staff_handler(runtime,
                         [work](store::Database& db, const wire::Value& input, std::int64_t) {
                             const rpc::InputReader in(input);
                             return wire::from_json(work(db, in, input));
                         });
}

}  // namespace

void register_logical_variant_procedures(rpc::Router& router,
                                         const std::shared_ptr<const OrderRuntime>& runtime) {
    if (!runtime) {
        // A missing runtime fails at registration rather than on the first request.
        throw std::invalid_argument("logical-variant procedures need a runtime");
    }
    // Listing procedures go in as queries and the changing ones as mutations.
    router.query("categories.listLogicalVariants", staff_only(runtime, list));
    router.query("categories.listPendingLogicalVariants", staff_only(runtime, pending));
    router.mutation("categories.bulkSetLogicalVariantSourcing", staff_only(runtime, bulk_sourcing));
    router.mutation("categories.bulkSetLogicalVariantDisplay", staff_only(runtime, bulk_display));
    router.mutation("categories.setLogicalVariantDisplay", staff_only(runtime, display));
    router.mutation("categories.setMemberPrimary", staff_only(runtime, primary));
    router.mutation("categories.setMemberLocked", staff_only(runtime, lock));
    router.mutation("categories.removeMemberFromLv", staff_only(runtime, remove));
}

}  // namespace lumora::shop
