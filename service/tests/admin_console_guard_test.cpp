// Every console procedure and staff path refuses a caller without a live
// staff session, before it reads what was sent.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "admin_orders_fixture.hpp"
#include "shop/admin_product_procedures.hpp"
#include "shop/ai_procedures.hpp"
#include "shop/catalogue_admin_procedures.hpp"
#include "shop/logical_variant_procedures.hpp"
#include "shop/pet_procedures.hpp"
#include "shop/site_settings_procedures.hpp"
#include "shop/skills_procedures.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Every console call, with what a signed-out console may send.
enum class Held { Live, None, Garbage, Expired, Revoked };

// One guarded entry point. name labels the test case, and path decides between an HTTP request and
// a direct router call.
struct Target {
    const char* name;
    const char* path;  // a procedure, or a plain path when it starts with "/"
    bool get = false;  // a plain path read with GET
};

// Every entry point the guard test covers. Plain paths carry any query string they need inside the
// path, as UploadImage, SkillAsset and TranslateTitles do. Each entry is paired with all five Held
// values.
constexpr Target kTargets[] = {
    {"SalesDashboard", "orders.salesDashboard"},
    {"SalesByDay", "orders.salesByDay"},
    {"OnlinePresence", "orders.onlinePresence"},
    {"AdminOrderList", "orders.adminOrderList"},
    {"ReconcileList", "reconcile.list"},
    {"ReconcileDetail", "reconcile.detail"},
    {"Reissue", "/api/admin/reissue"},
    {"ResendKami", "/api/admin/resend-kami"},
    {"Logout", "/api/admin/logout"},
    {"ListAdmin", "categories.listAdmin"},
    {"SuppliersList", "suppliers.list"},
    {"UpsertCategory", "categories.upsertCategory"},
    {"RemoveCategory", "categories.removeCategory"},
    {"ReorderCategories", "categories.reorderCategories"},
    {"UpsertSubcategory", "categories.upsertSubcategory"},
    {"RemoveSubcategory", "categories.removeSubcategory"},
    {"ReorderSubcategories", "categories.reorderSubcategories"},
    {"SetCategoryContent", "categories.setCategoryContent"},
    {"SetSubcategoryContent", "categories.setSubcategoryContent"},
    {"BaseSegments", "categories.baseSegments"},
    {"SegmentRefs", "categories.segmentRefs"},
    {"SetSupplierLink", "categories.setSupplierLink"},
    {"RemoveSupplierLink", "categories.removeSupplierLink"},
    {"PromoteSubcategory", "categories.promoteSubcategory"},
    {"MergeCategoryInto", "categories.mergeCategoryInto"},
    {"MoveSubcategory", "categories.moveSubcategoryToCategory"},
    {"MoveVariant", "categories.moveVariantToSubcategory"},
    {"MoveLogicalVariant", "categories.moveLogicalVariantToSubcategory"},
    {"GetMinOrderRules", "settings.getMinOrderRules"},
    {"SetMinOrderRule", "settings.setMinOrderRule"},
    {"GetDirectOpsConfig", "settings.getDirectOpsConfig"},
    {"SetDirectOpsConfig", "settings.setDirectOpsConfig"},
    {"PlanStructure", "/api/admin/categories/plan-structure"},
    {"Translate", "/api/admin/translate"},
    {"TranslateImage", "/api/admin/translate-image"},
    {"BuyAccsTree", "/api/buyaccs/categories", true},
    {"ListLogicalVariants", "categories.listLogicalVariants"},
    {"ListPendingLogicalVariants", "categories.listPendingLogicalVariants"},
    {"BulkSetVariantSourcing", "categories.bulkSetLogicalVariantSourcing"},
    {"BulkSetVariantDisplay", "categories.bulkSetLogicalVariantDisplay"},
    {"SetVariantDisplay", "categories.setLogicalVariantDisplay"},
    {"SetMemberPrimary", "categories.setMemberPrimary"},
    {"SetMemberLocked", "categories.setMemberLocked"},
    {"RemoveMemberFromLv", "categories.removeMemberFromLv"},
    {"ExtractAttrs", "/api/admin/logical-variants/extract-attrs"},
    {"SuggestMerge", "/api/admin/logical-variants/suggest-merge"},
    {"ApplyMerge", "/api/admin/logical-variants/apply-merge"},
    {"ResolvePending", "/api/admin/logical-variants/resolve-pending"},
    {"ShopProducts", "products.listForAdmin"},
    {"CreateProduct", "products.create"},
    {"UnifiedProducts", "unifiedProducts.listForAdmin"},
    {"SetSupplier", "unifiedProducts.setSupplier"},
    {"SetSupplierByCategory", "unifiedProducts.setSupplierByCategory"},
    {"ReorderProducts", "unifiedProducts.reorderProducts"},
    {"ListBindings", "unifiedProducts.listProductBindings"},
    {"AddBinding", "unifiedProducts.addProductBinding"},
    {"RemoveBinding", "unifiedProducts.removeProductBinding"},
    {"UploadImage", "/api/admin/images/upload?filename=a.png"},
    {"Keywords", "/api/admin/keywords"},
    {"SubcategoryKami", "/api/admin/subcategory-kami"},
    {"TranslateTitles", "/api/accsmarket/translate-titles?target=en"},
    {"SettingsGetAll", "settings.getAll"},
    {"ToggleAudit", "settings.toggleAudit"},
    {"ToggleCustomerService", "settings.toggleCustomerService"},
    {"ToggleAdsEnabled", "settings.toggleAdsEnabled"},
    {"ToggleAdsHome", "settings.toggleAdsHome"},
    {"ToggleAdsDetail", "settings.toggleAdsDetail"},
    {"ToggleAgent", "settings.toggleAgent"},
    {"SettingsSet", "settings.set"},
    {"SettingsDelete", "settings.delete"},
    {"SetCardLayout", "settings.setCardLayout"},
    {"GetProxyConfig", "settings.getProxyConfig"},
    {"SetProxyConfig", "settings.setProxyConfig"},
    {"GetSupportIntegration", "settings.getSupportIntegrationConfig"},
    {"SetSupportIntegration", "settings.setSupportIntegrationConfig"},
    {"ProxyInvalidate", "/api/admin/proxy/invalidate"},
    {"SupportImTest", "/api/admin/support-im-test"},
    {"GetProviders", "settings.getProviders"},
    {"AddProvider", "settings.addProvider"},
    {"UpdateProvider", "settings.updateProvider"},
    {"ReorderProviders", "settings.reorderProviders"},
    {"DeleteProvider", "settings.deleteProvider"},
    {"GetModuleConfig", "settings.getModuleConfig"},
    {"SetModuleConfig", "settings.setModuleConfig"},
    {"UsageStats", "settings.getUsageStats"},
    {"UsageCalendar", "settings.getUsageCalendarSummary"},
    {"UsageDay", "settings.getUsageDay"},
    {"UsageHistory", "settings.getUsageHistory"},
    {"UsageLogDetail", "settings.getUsageLogDetail"},
    {"ListPrompts", "prompts.listPrompts"},
    {"SetPrompt", "prompts.setPrompt"},
    {"ResetPrompt", "prompts.resetPrompt"},
    {"TranslatePrompt", "/api/admin/translate-prompt"},
    {"ImgTransRead", "/api/admin/imgtrans", true},
    {"ImgTransSave", "/api/admin/imgtrans"},
    {"GetPetEnabled", "settings.getPetEnabled"},
    {"TogglePet", "settings.togglePet"},
    {"GetChatProvider", "settings.getChatProvider"},
    {"SetChatProvider", "settings.setChatProvider"},
    {"GetWeatherConfig", "settings.getWeatherConfig"},
    {"SetWeatherConfig", "settings.setWeatherConfig"},
    {"GetFxConfig", "settings.getFxConfig"},
    {"SetFxEnabled", "settings.setFxEnabled"},
    {"ResetFx", "settings.resetFx"},
    {"SetFxEffect", "settings.setFxEffect"},
    {"DeleteFxEffect", "settings.deleteFxEffect"},
    {"SetWeatherFx", "settings.setWeatherFx"},
    {"SetFxTriggers", "settings.setFxTriggers"},
    {"GetHolidayCopies", "settings.getHolidayCopies"},
    {"SetHolidayCopy", "settings.setHolidayCopy"},
    {"GetPetThinkRss", "settings.getPetThinkRss"},
    {"SetPetThinkRss", "settings.setPetThinkRss"},
    {"ListSkills", "prompts.listSkills"},
    {"GetSkill", "prompts.getSkill"},
    {"UpsertSkill", "prompts.upsertSkill"},
    {"DeleteSkill", "prompts.deleteSkill"},
    {"ImportSkill", "prompts.importSkill"},
    {"SaveSkillFiles", "prompts.saveSkillFiles"},
    {"SkillAsset", "/api/admin/skill-asset?slug=s&path=a.png"},
    {"SkillDraft", "/api/admin/skill-draft"},
    {"SkillImportZip", "/api/admin/skill-import-zip"},
    {"SkillImportUrl", "/api/admin/skill-import-url"},
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
// Held values print as their number; guard_case_name supplies the readable names.
void PrintTo(Held h, std::ostream* os) { *os << static_cast<int>(h); }

// Builds on AdminOrdersTest, which supplies service_, post, Reply and token_. The constructor
// registers the remaining procedure groups so every procedure name in kTargets is on the router
// before a case looks it up.
class AdminConsoleGuard : public AdminOrdersTest,
                          public ::testing::WithParamInterface<std::tuple<Target, Held>> {
protected:
    AdminConsoleGuard() {
        shop::register_catalogue_admin_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_logical_variant_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_admin_product_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_site_settings_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_ai_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_pet_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_skill_procedures(shop_.router(), shop_.runtime_ptr());
    }

    // A GET with an optional bearer token. The body is parsed leniently, and a missing reply gives
    // an empty Reply after the recorded failure.
    Reply get(const std::string& path, const std::optional<std::string>& token) {
        httplib::Headers headers;
        if (token) {
            headers.emplace("Authorization", "Bearer " + *token);
        }
        const httplib::Result result = service_->client().Get(path, headers);
        EXPECT_TRUE(result);
        return result ? Reply{result->status, json::parse(result->body, nullptr, false)} : Reply{};
    }

    // The token the case holds, if any, with the clock where the case needs it.
    std::optional<std::string> held(Held h) {
        // The Expired and Revoked cases change the clock or the store before returning, which is
        // why the test calls this before it builds any request.
        switch (h) {
            case Held::Live:
                return token_;
            case Held::None:
                return std::nullopt;
            case Held::Garbage:
                // A made-up string of 64 'f' characters that no sign-in produced.
                return std::string(64, 'f');
            case Held::Expired:
                // The token is kept, but the clock moves one full session lifetime ahead, so the
                // token must already count as expired at that point.
                shop_.set_now(shop_.now() + shop::kAdminSessionLifetimeMs);
                return token_;
            case Held::Revoked:
                // The session is revoked in the store, and the same token string is still sent.
                db([&](store::Database& d) { shop::revoke_admin_session(d, token_); });
                return token_;
        }
        // Reached only by a Held value outside the five enumerators.
        return std::nullopt;
    }
};

// Input the call would refuse: the guard must answer before it is read.
TEST_P(AdminConsoleGuard, OnlyALiveStaffSessionGetsPastTheGuard) {
    // Each case gets a fresh fixture, so Expired and Revoked cannot leak into other cases.
    const auto& [target, h] = GetParam();
    const std::optional<std::string> token = held(h);
    const std::string path = target.path;
    // Paths starting with "/" go over HTTP; procedure names go straight to the router's handler.
    if (path.starts_with("/")) {
        const Reply reply =
            target.get ? get(path, token) : post(path, json::array(), std::nullopt, token);
        if (h == Held::Live) {
            EXPECT_NE(reply.status, 401);
        } else {
            EXPECT_EQ(reply.status, 401);
            EXPECT_EQ(reply.body, json({{"error", "未登录或登录已过期"}}));
        }
        return;
    }
    // The header name is lowercase, matching how staff_call in the console fixture passes the
    // token.
    rpc::Context ctx;
    ctx.store = &shop_.store();
    if (token) {
        ctx.headers.emplace_back("authorization", "Bearer " + *token);
    }
    std::string code;
    try {
        // A string where an object is expected. If the input were read before the session check,
        // signed-out calls would fail with a different code. code stays empty when the call
        // succeeds.
        shop_.router().find(path)->handler(ctx, wire::Value("not an object"));
    } catch (const rpc::Error& e) {
        code = std::string(rpc::info(e.code()).name);
    }
    if (h == Held::Live) {
        // Any refusal other than UNAUTHORIZED still passes for a live token, since the input
        // itself is bad.
        EXPECT_NE(code, "UNAUTHORIZED");
    } else {
        EXPECT_EQ(code, "UNAUTHORIZED");
    }
}

// Joins the target name and the Held name, as in "ReconcileListExpired". kHeld is indexed by the
// enum's value, so its order must follow the enum; at() throws on a value outside it.
std::string guard_case_name(const ::testing::TestParamInfo<std::tuple<Target, Held>>& info) {
    static constexpr std::array<const char*, 5> kHeld{"Live", "None", "Garbage", "Expired",
                                                      "Revoked"};
    return std::string(std::get<0>(info.param).name) +
           kHeld.at(static_cast<std::size_t>(std::get<1>(info.param)));
}

// Combine produces one case for each target and each of the five Held values.
INSTANTIATE_TEST_SUITE_P(AdminCases, AdminConsoleGuard,
                         ::testing::Combine(::testing::ValuesIn(kTargets),
                                            ::testing::Values(Held::Live, Held::None, Held::Garbage,
                                                              Held::Expired, Held::Revoked)),
                         guard_case_name);

}  // namespace
}  // namespace lumora::testing
