/*
 * Mounts the staff-only catalogue helpers. All four handlers share one Helpers object through a
 * shared_ptr. It holds the runtime and, only in demo mode, a glossary translator and a simulated
 * BuyAccs category tree. Outside demo mode both stay null, and the paths that need them answer 503
 * or {configured: false}. POST handlers go through staff_body, which refuses a request without a
 * staff session before its body is read.
 */
#include "api/catalogue_admin_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "rpc/input_reader.hpp"
#include "shop/catalogue_assist.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024;
constexpr std::size_t kMaxTranslateChars = 20'000;
// 2^53 = 9007199254740992. Integers up to this are exact as doubles; larger ids are refused.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

struct Helpers {
    std::shared_ptr<const shop::OrderRuntime> runtime;
    std::shared_ptr<const shop::Translator> translator;  // null without a provider
    // Null unless demo mode; the categories path then answers {configured: false}.
    std::shared_ptr<const shop::SupplierCategorySource> buyaccs;
};

// The staff check, then the JSON body; nothing after answering.
std::optional<json> staff_body(store::Store& store, const Helpers& helpers,
                               const httplib::Request& req, httplib::Response& res) {
    // The staff check comes first, so an unauthenticated body is never parsed.
    if (!require_admin(store, req, res, helpers.runtime->clock())) {
        return std::nullopt;
    }
    return json_object_body(req, res, kMaxBodyBytes);
}

void plan(store::Store& store, const Helpers& helpers, const httplib::Request& req,
          httplib::Response& res) {
    const std::optional<json> body = staff_body(store, helpers, req, res);
    if (!body) {
        return;
    }
    const auto id = body->find("subcategoryId");
    // A float such as 3.0 fails is_number_integer, and 0 or negatives fail the range check. Each
    // of these answers 400.
    if (id == body->end() || !id->is_number_integer() || id->get<std::int64_t>() < 1 ||
        id->get<std::int64_t>() > kMaxId) {
        write_json_error(res, 400, "subcategoryId 必须是正整数");
        return;
    }
    // plan_structure returns nothing for an unknown subcategory, which becomes 404.
    const std::optional<json> answer = store.with(
        [&](store::Database& db) { return shop::plan_structure(db, id->get<std::int64_t>()); });
    if (!answer) {
        write_json_error(res, 404, "子分类不存在");
        return;
    }
    write_json_ok(res, *answer);
}

void translate(store::Store& store, const Helpers& helpers, const httplib::Request& req,
               httplib::Response& res) {
    const std::optional<json> body = staff_body(store, helpers, req, res);
    if (!body) {
        return;
    }
    // The translator is checked before the input, so without a provider even malformed input
    // answers 503.
    if (!helpers.translator) {
        write_json_error(res, 503, "翻译服务未配置");
        return;
    }
    const auto text = body->find("text");
    const auto target = body->find("target");
    // Length is counted in code points: 20,000 Chinese characters pass here. At three UTF-8 bytes
    // each they make 60,000 bytes, which still fits the 64 KiB body.
    if (text == body->end() || !text->is_string() ||
        util::trimmed(text->get<std::string>()).empty() ||
        rpc::count_code_points(text->get<std::string>()) > kMaxTranslateChars) {
        write_json_error(res, 400, "text 必须是 1 到 20000 字的文本");
        return;
    }
    // A missing or non-text target becomes "" and fails the language check.
    const std::string language =
        target != body->end() && target->is_string() ? target->get<std::string>() : "";
    if (language != "en" && language != "ja" && language != "ko") {
        write_json_error(res, 400, "target 只能是 en、ja 或 ko");
        return;
    }
    write_json_ok(
        res, {{"translated", helpers.translator->translate(text->get<std::string>(), language)}});
}

}  // namespace

void mount_catalogue_admin_paths(PathTable& server, store::Store& store,
                                 const std::shared_ptr<const shop::OrderRuntime>& runtime,
                                 bool demo) {
    // One Helpers object is built per mount. The lambdas copy the shared_ptr, so it lives as long
    // as the handlers.
    auto helpers = std::make_shared<Helpers>();
    helpers->runtime = runtime;
    if (demo) {
        helpers->translator = shop::glossary_translator();
        helpers->buyaccs = shop::simulated_buyaccs_tree();
    }
    server.Post("/api/admin/categories/plan-structure",
                [&store, helpers](const httplib::Request& req, httplib::Response& res) {
                    plan(store, *helpers, req, res);
                });
    server.Post("/api/admin/translate",
                [&store, helpers](const httplib::Request& req, httplib::Response& res) {
                    translate(store, *helpers, req, res);
                });
    // Image translation needs a vision provider, which this service never has.
    server.Post("/api/admin/translate-image", [&store, helpers](const httplib::Request& req,
                                                                httplib::Response& res) {
        // Even this disabled path checks the staff session and the body before answering 400 with
        // code disabled.
        if (staff_body(store, *helpers, req, res)) {
            write_json_status(res, 400, {{"code", "disabled"}, {"error", "图片翻译未启用"}});
        }
    });
    server.Get("/api/buyaccs/categories", [&store, helpers](const httplib::Request& req,
                                                            httplib::Response& res) {
        // A GET has no body, so this path uses require_admin directly instead of staff_body.
        if (!require_admin(store, req, res, helpers->runtime->clock())) {
            return;
        }
        if (!helpers->buyaccs) {
            write_json_ok(res, {{"configured", false}});
            return;
        }
        write_json_ok(res, {{"configured", true}, {"categories", helpers->buyaccs->categories()}});
    });
}

}  // namespace lumora::api
