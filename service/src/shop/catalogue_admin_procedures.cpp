/*
 * Registers the catalogue console's queries and mutations on the router, each one registered here
 * wrapped in staff_only. Each *_call function reads and bounds its fields with rpc::InputReader.
 * It then fills an input struct or passes the values straight to the catalogue, content, rules or
 * direct-ops functions, and returns either the new id or done(). The remaining structure
 * procedures are registered last through register_catalogue_structure_procedures.
 */
#include "shop/catalogue_admin_procedures.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "rpc/error.hpp"
#include "shop/catalogue_admin.hpp"
#include "shop/catalogue_admin_input.hpp"
#include "shop/catalogue_content.hpp"
#include "shop/catalogue_rules.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

using catalogue_input::done;
using catalogue_input::kMaxId;
using catalogue_input::staff_only;

constexpr std::size_t kMaxIconChars = 64;
constexpr std::size_t kMaxExternalIdChars = 64;
constexpr std::int64_t kMaxSortOrder = 1'000'000;
constexpr std::int64_t kMaxRestock = 1'000'000;

// A required name is read under the label length cap and then trimmed, so a name made only of
// spaces is refused as empty.
std::string label(const rpc::InputReader& in, std::string_view field) {
    std::string text(util::trimmed(in.require_string(field, kMaxCatalogueLabelChars)));
    if (text.empty()) {
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 不能为空");
    }
    return text;
}

// Absent keeps the stored name; empty clears it (the storefront then falls
// back to English).
std::optional<std::string> optional_label(const rpc::InputReader& in, std::string_view field) {
    // A whitespace-only name trims to "" and so clears the stored name, just like an empty one.
    const std::optional<std::string> text = in.optional_string(field, kMaxCatalogueLabelChars);
    if (!text) {
        return std::nullopt;
    }
    return std::string(util::trimmed(*text));
}

// The overrides must be a JSON object. It is converted whole to nlohmann::json with no further
// checks here.
nlohmann::json overrides_of(const rpc::InputReader& in) {
    const wire::Value* value = in.member("overrides");
    if (value == nullptr || !value->is(wire::Kind::Object)) {
        throw rpc::Error("BAD_REQUEST", "overrides 必须是对象");
    }
    return wire::to_json(*value);
}

wire::Value upsert_category_call(store::Database& db, const wire::Value& input, std::int64_t) {
    const rpc::InputReader in(input);
    in.require_object();
    CategoryInput category;
    category.id = in.optional_int("id", 1, kMaxId);
    // The raw code may run 16 characters past the limit to leave room for surrounding spaces;
    // checked_category_code trims them before applying the 64-character limit.
    category.code = in.require_string("code", kMaxCatalogueCodeChars + 16);
    category.label_zh = label(in, "labelZh");
    category.label_en = label(in, "labelEn");
    category.label_ja = optional_label(in, "labelJa");
    category.label_ko = optional_label(in, "labelKo");
    // The icon is trimmed here, and an absent one becomes "", which is stored as is. Subcategory
    // icons are passed untrimmed instead, and blank ones clear in upsert_subcategory.
    category.icon = util::trimmed(in.optional_string("icon", kMaxIconChars).value_or(""));
    // The defaults are applied on updates too, so omitting sortOrder or enabled resets them to 0
    // and true.
    category.sort_order = in.optional_int("sortOrder", 0, kMaxSortOrder).value_or(0);
    category.enabled = in.optional_bool("enabled").value_or(true);
    return wire::Value::object({{"id", wire::Value(upsert_category(db, category))}});
}

wire::Value upsert_subcategory_call(store::Database& db, const wire::Value& input,
                                    std::int64_t now) {
    const rpc::InputReader in(input);
    in.require_object();
    SubcategoryInput sub;
    sub.id = in.optional_int("id", 1, kMaxId);
    sub.category_id = in.require_int("categoryId", 1, kMaxId);
    sub.code = in.require_string("code", kMaxCatalogueCodeChars + 16);
    sub.label_zh = label(in, "labelZh");
    sub.label_en = label(in, "labelEn");
    sub.label_ja = optional_label(in, "labelJa");
    sub.label_ko = optional_label(in, "labelKo");
    // Optional fields that are absent stay empty optionals. For the restock fields that means the
    // stored values are kept.
    sub.icon = in.optional_string("icon", kMaxIconChars);
    sub.sort_order = in.optional_int("sortOrder", 0, kMaxSortOrder).value_or(0);
    sub.enabled = in.optional_bool("enabled").value_or(true);
    sub.auto_restock = in.optional_bool("autoRestock");
    sub.restock_threshold = in.optional_int("restockThreshold", 0, kMaxRestock);
    sub.restock_qty = in.optional_int("restockQty", 0, kMaxRestock);
    // The sourcing mode is capped at 16 characters; upsert_subcategory keeps only "direct" and
    // treats anything else as "pool".
    sub.sourcing_mode = in.optional_string("sourcingMode", 16);
    upsert_subcategory(db, sub, now);
    return done();
}

wire::Value set_link_call(store::Database& db, const wire::Value& input, std::int64_t) {
    const rpc::InputReader in(input);
    in.require_object();
    std::optional<std::string> external = in.optional_string("externalCatId", kMaxExternalIdChars);
    // An external id that trims to empty is passed on as std::nullopt, the same as one that was
    // never sent.
    if (external) {
        external = std::string(util::trimmed(*external));
        if (external->empty()) {
            external.reset();
        }
    }
    set_supplier_link(db, in.require_int("subcategoryId", 1, kMaxId),
                      in.require_int("supplierId", 1, kMaxId), external,
                      in.optional_bool("enabled").value_or(true));
    return done();
}

wire::Value set_rule_call(store::Database& db, const wire::Value& input, std::int64_t) {
    const rpc::InputReader in(input);
    in.require_object();
    // The category and subcategory codes are only trimmed, not run through the code checks. Both
    // min and step must be at least 1.
    const std::string category(
        util::trimmed(in.require_string("category", kMaxCatalogueCodeChars)));
    const std::string subcategory(
        util::trimmed(in.require_string("subcategory", kMaxCatalogueCodeChars)));
    set_min_order_rule(db, category, subcategory, in.require_int("min", 1, kMaxOrderRuleValue),
                       in.require_int("step", 1, kMaxOrderRuleValue));
    return done();
}

wire::Value set_direct_ops_call(store::Database& db, const wire::Value& input, std::int64_t) {
    const rpc::InputReader in(input);
    in.require_object();
    DirectOpsConfig config;
    config.direct_mode_enabled = in.require_bool("directModeEnabled");
    config.health_cron_enabled = in.require_bool("healthCronEnabled");
    const wire::Value* usd = in.member("lowBalanceThresholdUsd");
    // The threshold may be fractional, so it is read as a raw number and checked by hand: NaN and
    // infinity fail isfinite, and the value must lie between 0 and kMaxLowBalanceUsd.
    if (usd == nullptr || !usd->is(wire::Kind::Number) || !std::isfinite(usd->as_number()) ||
        usd->as_number() < 0 || usd->as_number() > kMaxLowBalanceUsd) {
        throw rpc::Error("BAD_REQUEST", "lowBalanceThresholdUsd 必须是 0 到 100000 之间的数");
    }
    config.low_balance_threshold_usd = usd->as_number();
    config.alert_cooldown_ms = in.require_int("alertCooldownMs", 0, kMaxOpsDurationMs);
    config.select_block_grace_ms = in.require_int("selectBlockGraceMs", 0, kMaxOpsDurationMs);
    set_direct_ops_config(db, config);
    return done();
}

}  // namespace

void register_catalogue_admin_procedures(rpc::Router& router,
                                         const std::shared_ptr<const OrderRuntime>& runtime) {
    using Db = store::Database;
    using In = const wire::Value&;
    // Queries that take no input ignore it, and the staff check still runs first.
    router.query("categories.listAdmin", staff_only(runtime, [](Db& db, In, std::int64_t) {
                     return admin_categories(db);
                 }));
    router.query("suppliers.list",
                 staff_only(runtime, [](Db& db, In, std::int64_t) { return supplier_list(db); }));
    router.mutation("categories.upsertCategory", staff_only(runtime, upsert_category_call));
    router.mutation("categories.removeCategory",
                    staff_only(runtime, [](Db& db, In input, std::int64_t) {
                        // The procedure's whole input is the id itself, not an object.
                        remove_category(db, catalogue_input::bare_id(input));
                        return done();
                    }));
    router.mutation("categories.reorderCategories",
                    staff_only(runtime, [](Db& db, In input, std::int64_t) {
                        const rpc::InputReader in(input);
                        // A missing "ids" reaches id_list as a null pointer and is refused there.
                        reorder_categories(db, catalogue_input::id_list(in.member("ids"), "ids"));
                        return done();
                    }));
    router.mutation("categories.upsertSubcategory", staff_only(runtime, upsert_subcategory_call));
    router.mutation("categories.removeSubcategory",
                    staff_only(runtime, [](Db& db, In input, std::int64_t) {
                        remove_subcategory(db, catalogue_input::bare_id(input));
                        return done();
                    }));
    router.mutation("categories.reorderSubcategories",
                    staff_only(runtime, [](Db& db, In input, std::int64_t) {
                        const rpc::InputReader in(input);
                        // categoryId is read before the list, so a bad platform id is reported
                        // first.
                        reorder_subcategories(db, in.require_int("categoryId", 1, kMaxId),
                                              catalogue_input::id_list(in.member("ids"), "ids"));
                        return done();
                    }));
    router.mutation("categories.setCategoryContent",
                    staff_only(runtime, [](Db& db, In input, std::int64_t) {
                        const rpc::InputReader in(input);
                        set_category_content(db, in.require_int("id", 1, kMaxId), overrides_of(in));
                        return done();
                    }));
    router.mutation(
        "categories.setSubcategoryContent", staff_only(runtime, [](Db& db, In input, std::int64_t) {
            const rpc::InputReader in(input);
            set_subcategory_content(db, in.require_int("id", 1, kMaxId), overrides_of(in));
            return done();
        }));
    router.query("categories.baseSegments", staff_only(runtime, [](Db& db, In input, std::int64_t) {
                     const rpc::InputReader in(input);
                     // The platform code is trimmed but not validated; an unknown code is left to
                     // base_segments.
                     return base_segments(
                         db, util::trimmed(in.require_string("category", kMaxCatalogueCodeChars)));
                 }));
    router.query("categories.segmentRefs", staff_only(runtime, [](Db& db, In input, std::int64_t) {
                     const rpc::InputReader in(input);
                     return segment_refs(db, in.require_int("productId", 1, kMaxId));
                 }));
    router.mutation("categories.setSupplierLink", staff_only(runtime, set_link_call));
    router.mutation("categories.removeSupplierLink",
                    staff_only(runtime, [](Db& db, In input, std::int64_t) {
                        remove_supplier_link(db, catalogue_input::bare_id(input));
                        return done();
                    }));
    router.query("settings.getMinOrderRules",
                 staff_only(runtime, [](Db& db, In, std::int64_t) { return min_order_rules(db); }));
    router.mutation("settings.setMinOrderRule", staff_only(runtime, set_rule_call));
    router.query("settings.getDirectOpsConfig", staff_only(runtime, [](Db& db, In, std::int64_t) {
                     // The stored config is read and turned into its wire form in one step.
                     return direct_ops_value(direct_ops_config(db));
                 }));
    router.mutation("settings.setDirectOpsConfig", staff_only(runtime, set_direct_ops_call));
    // The remaining structure procedures are registered last, under the same router and runtime.
    register_catalogue_structure_procedures(router, runtime);
}

}  // namespace lumora::shop
