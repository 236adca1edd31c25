// The structural procedures of the catalogue console: promote, merge, move.
#include <string>
#include <utility>
#include <vector>

#include "rpc/error.hpp"
#include "shop/catalogue_admin.hpp"
#include "shop/catalogue_admin_input.hpp"
#include "shop/catalogue_admin_procedures.hpp"
#include "shop/catalogue_structure.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

using catalogue_input::done;
using catalogue_input::kMaxId;
using catalogue_input::staff_only;

// The upper bound on promote groups. Together with the lower bound of 2 in groups_of, it matches
// the "2 到 50" refusal text.
constexpr std::size_t kMaxGroups = 50;

// Returns an optional label trimmed of surrounding whitespace, or empty text when the field is
// absent. Callers read empty as "not given" and fall back to another label.
std::string trimmed_text(const rpc::InputReader& in, std::string_view field) {
    return std::string(
        util::trimmed(in.optional_string(field, kMaxCatalogueLabelChars).value_or("")));
}

// Reads the optional plan. No plan yields no groups, which promote_subcategory takes as a whole
// move. A plan must be an object with mode "groups" and an array of 2 to 50 group objects;
// anything else is refused as BAD_REQUEST before the store is touched.
std::vector<PromoteGroup> groups_of(const rpc::InputReader& in) {
    const wire::Value* plan = in.member("plan");
    if (plan == nullptr) {
        return {};
    }
    const rpc::InputReader plan_in(*plan);
    plan_in.require_object();
    if (plan_in.require_string("mode", 16) != "groups") {
        throw rpc::Error("BAD_REQUEST", "plan.mode 只能是 groups");
    }
    const wire::Value* groups = plan_in.member("groups");
    if (groups == nullptr || !groups->is(wire::Kind::Array) || groups->items().size() < 2 ||
        groups->items().size() > kMaxGroups) {
        throw rpc::Error("BAD_REQUEST", "plan.groups 必须是 2 到 50 个分组");
    }
    std::vector<PromoteGroup> out;
    for (const wire::Value& group : groups->items()) {
        const rpc::InputReader g(group);
        g.require_object();
        PromoteGroup entry;
        // The length limit here allows 16 characters beyond kMaxCatalogueCodeChars.
        // split_into_groups checks the code itself through checked_subcategory_code.
        entry.code = g.require_string("code", kMaxCatalogueCodeChars + 16);
        entry.label_zh = trimmed_text(g, "labelZh");
        entry.label_en = trimmed_text(g, "labelEn");
        // A label that is empty after trimming falls back to the trimmed group code. For example,
        // code " vip " with no labels gives "vip" for both.
        entry.label_zh =
            entry.label_zh.empty() ? std::string(util::trimmed(entry.code)) : entry.label_zh;
        entry.label_en =
            entry.label_en.empty() ? std::string(util::trimmed(entry.code)) : entry.label_en;
        // The group's items come from externalIds, which are the ids split_into_groups looks up in
        // product_variants.
        entry.item_ids = catalogue_input::id_list(g.member("externalIds"), "externalIds");
        out.push_back(std::move(entry));
    }
    return out;
}

// Parses the whole request, plan included, before promote_subcategory opens its transaction.
// Replies with the new category id and the moved product count.
wire::Value promote_call(store::Database& db, const wire::Value& input, std::int64_t now) {
    const rpc::InputReader in(input);
    in.require_object();
    PromoteRequest request;
    request.subcategory_id = in.require_int("subcategoryId", 1, kMaxId);
    request.code = in.require_string("code", kMaxCatalogueCodeChars + 16);
    request.label_zh = trimmed_text(in, "labelZh");
    request.label_en = trimmed_text(in, "labelEn");
    request.groups = groups_of(in);
    const Promoted promoted = promote_subcategory(db, request, now);
    return wire::Value::object({{"categoryId", wire::Value(promoted.category_id)},
                                {"movedProducts", wire::Value(promoted.moved_products)}});
}

wire::Value merge_call(store::Database& db, const wire::Value& input, std::int64_t now) {
    const rpc::InputReader in(input);
    in.require_object();
    // mode defaults to collapse when absent, and only collapse and preserve are mapped to a
    // MergeMode.
    const std::string mode = in.optional_string("mode", 16).value_or("collapse");
    if (mode != "collapse" && mode != "preserve") {
        throw rpc::Error("BAD_REQUEST", "mode 只能是 collapse 或 preserve");
    }
    const Merged merged =
        merge_category_into(db, in.require_int("sourceCategoryId", 1, kMaxId),
                            in.require_int("targetCategoryId", 1, kMaxId),
                            mode == "collapse" ? MergeMode::Collapse : MergeMode::Preserve, now);
    std::vector<wire::Value> dropped;
    // Each dropped link becomes an object, and a missing external category id is sent as JSON null
    // rather than left out.
    for (const DroppedLink& link : merged.dropped_links) {
        dropped.push_back(wire::Value::object(
            {{"supplierId", wire::Value(link.supplier_id)},
             {"externalCatId",
              link.external_cat_id ? wire::Value(*link.external_cat_id) : wire::Value(nullptr)}}));
    }
    return wire::Value::object({{"movedSubs", wire::Value(merged.moved_subs)},
                                {"movedProducts", wire::Value(merged.moved_products)},
                                {"droppedLinks", wire::Value::array(std::move(dropped))}});
}

// Replies with the moved product count, whether the subcategory had to be renamed, and the code it
// ended up with.
wire::Value move_sub_call(store::Database& db, const wire::Value& input, std::int64_t now) {
    const rpc::InputReader in(input);
    in.require_object();
    const MovedSubcategory moved =
        move_subcategory_to_category(db, in.require_int("subcategoryId", 1, kMaxId),
                                     in.require_int("targetCategoryId", 1, kMaxId), now);
    return wire::Value::object({{"movedProducts", wire::Value(moved.moved_products)},
                                {"renamed", wire::Value(moved.renamed)},
                                {"newCode", wire::Value(moved.new_code)}});
}

}  // namespace

// Registers each structural call as a mutation wrapped by staff_only. Each handler has the (db,
// input, now) shape that staff_only takes.
void register_catalogue_structure_procedures(rpc::Router& router,
                                             const std::shared_ptr<const OrderRuntime>& runtime) {
    router.mutation("categories.promoteSubcategory", staff_only(runtime, promote_call));
    router.mutation("categories.mergeCategoryInto", staff_only(runtime, merge_call));
    router.mutation("categories.moveSubcategoryToCategory", staff_only(runtime, move_sub_call));
    router.mutation(
        "categories.moveVariantToSubcategory",
        staff_only(runtime, [](store::Database& db, const wire::Value& input, std::int64_t now) {
            const rpc::InputReader in(input);
            in.require_object();
            // The item id is read through flexible_id, while the target subcategory must be an
            // integer from 1 to kMaxId.
            move_variant_to_subcategory(db, catalogue_input::flexible_id(in, "externalId"),
                                        in.require_int("targetSubcategoryId", 1, kMaxId), now);
            // done() is the reply for calls that have nothing to report.
            return done();
        }));
    router.mutation(
        "categories.moveLogicalVariantToSubcategory",
        staff_only(runtime, [](store::Database& db, const wire::Value& input, std::int64_t now) {
            const rpc::InputReader in(input);
            in.require_object();
            move_logical_variant_to_subcategory(db, in.require_int("lvId", 1, kMaxId),
                                                in.require_int("targetSubcategoryId", 1, kMaxId),
                                                now);
            return done();
        }));
}

}  // namespace lumora::shop
