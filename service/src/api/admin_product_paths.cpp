/*
 * Serves staff-only catalogue tools: image upload, keyword suggestions, subcategory code planning
 * and extraction, and a title translation back-fill. Every handler first checks the bearer token
 * through require_admin, using the runtime's clock. The JSON handlers then read a body of at most
 * 256 KiB and trim each text member they use. The with helper binds each handler to the store and
 * the shared runtime pointer, and mount_admin_product_paths gives each path its own body-size
 * limit: a raw byte limit for the upload and a small one for the body-less back-fill.
 */
#include "api/admin_product_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/product_kami.hpp"
#include "shop/product_keywords.hpp"
#include "shop/support_sessions.hpp"
#include "shop/uploads.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

constexpr std::size_t kMaxBodyBytes = std::size_t{256} * 1024;
constexpr std::size_t kMaxTitleBytes = 1024;
constexpr std::size_t kMaxTextBytes = std::size_t{100} * 1024;
constexpr std::size_t kMaxCodeBytes = 64;
constexpr std::size_t kNoBody = 1024;
// Product ids above 2^53 (9007199254740992) are refused, as are ids below 1.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

using Runtime = std::shared_ptr<const shop::OrderRuntime>;

// Fills admin as well, so callers can use the account after a true return.
bool signed_in(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
               httplib::Response& res, std::optional<shop::Admin>& admin) {
    admin = require_admin(store, req, res, runtime.clock());
    return admin.has_value();
}

// The JSON body of a staff member's request, or nothing after answering.
std::optional<nlohmann::json> staff_body(store::Store& store, const shop::OrderRuntime& runtime,
                                         const httplib::Request& req, httplib::Response& res) {
    // Sign-in is checked before the body is read, so an unsigned request with a bad body gets 401.
    std::optional<shop::Admin> admin;
    if (!signed_in(store, runtime, req, res, admin)) {
        return std::nullopt;
    }
    return json_object_body(req, res, kMaxBodyBytes);
}

void upload_image(store::Store& store, const shop::OrderRuntime& runtime,
                  const httplib::Request& req, httplib::Response& res) {
    std::optional<shop::Admin> admin;
    if (!signed_in(store, runtime, req, res, admin)) {
        return;
    }
    // The size limit is checked here as well as at mounting, answering 413 when it is exceeded.
    if (req.body.size() > shop::kMaxUploadBytes) {
        write_json_error(res, 413, "图片不能超过 5 MB");
        return;
    }
    // The image type is judged from the bytes alone; nothing else from the request is consulted.
    const std::optional<shop::ImageType> type = shop::sniff_image(req.body);
    if (!type) {
        write_json_error(res, 415, "只能上传 PNG、JPEG、GIF 或 WebP 图片");
        return;
    }
    // The time is read once, before entering the store.
    const std::int64_t now = runtime.clock();
    const std::string name = store.with([&](store::Database& db) {
        store::Transaction tx(db);
        // The upload is tagged with its staff owner, so admin 7 stores it under "admin:7"; the
        // transaction commits only after store_upload returns.
        std::string stored =
            shop::store_upload(db, req.body, *type, "admin:" + std::to_string(admin->id), now);
        tx.commit();
        return stored;
    });
    // The returned URL is the support files path with the stored name appended.
    write_json_ok(res, {{"url", std::string(shop::kSupportFilesPath) + name}});
}

std::string text_member(const nlohmann::json& body, std::string_view name, std::size_t max) {
    // A missing member gives empty text, and whitespace at either end is dropped.
    return std::string(util::trimmed(json_text_member(body, name, max).value_or("")));
}

void keywords(store::Store& store, const shop::OrderRuntime& runtime, const httplib::Request& req,
              httplib::Response& res) {
    const std::optional<nlohmann::json> body = staff_body(store, runtime, req, res);
    if (!body) {
        return;
    }
    // Only the title is required; the English title and both contents may be empty.
    const std::string title = text_member(*body, "title", kMaxTitleBytes);
    if (title.empty()) {
        write_json_error(res, 400, "请先填写商品标题");
        return;
    }
    const std::string title_en = text_member(*body, "titleEn", kMaxTitleBytes);
    const std::string content = text_member(*body, "content", kMaxTextBytes);
    const std::string content_en = text_member(*body, "contentEn", kMaxTextBytes);
    // Keywords are suggested from all four texts together, and this path never touches the store.
    write_json_ok(res,
                  {{"keywords", shop::product_keywords({title, title_en, content, content_en})}});
}

void subcategory_kami(store::Store& store, const shop::OrderRuntime& runtime,
                      const httplib::Request& req, httplib::Response& res) {
    const std::optional<nlohmann::json> body = staff_body(store, runtime, req, res);
    if (!body) {
        return;
    }
    // mode is trimmed first, so " plan " is accepted as plan.
    const std::string mode = text_member(*body, "mode", kMaxCodeBytes);
    const auto id = body->find("productId");
    // productId must be a JSON integer from 1 to 2^53; a string or a fraction gets the same 400 as
    // a bad mode.
    if ((mode != "plan" && mode != "extract") || id == body->end() || !id->is_number_integer() ||
        id->get<std::int64_t>() < 1 || id->get<std::int64_t>() > kMaxId) {
        write_json_error(res, 400, "mode 必须是 plan 或 extract，并带上商品编号 productId");
        return;
    }
    const std::string code = text_member(*body, "code", kMaxCodeBytes);
    // code is needed only for extract; plan ignores it.
    if (mode == "extract" && code.empty()) {
        write_json_error(res, 400, "extract 需要子分类代码 code");
        return;
    }
    const shop::KamiAnswer answer = store.with([&](store::Database& db) {
        // The shop call decides the answer's status and body, which are written unchanged.
        return mode == "plan" ? shop::kami_plan(db, id->get<std::int64_t>())
                              : shop::kami_extract(db, id->get<std::int64_t>(), code);
    });
    write_json_status(res, answer.status, answer.body);
}

// Titles are translated by the translator of the catalogue tools; until one
// is configured, the back-fill says so and how much is left.
void translate_titles(store::Store& store, const shop::OrderRuntime& runtime,
                      const httplib::Request& req, httplib::Response& res) {
    std::optional<shop::Admin> admin;
    if (!signed_in(store, runtime, req, res, admin)) {
        return;
    }
    // get_param_value gives the first target value, so a repeated target is not refused here.
    const std::string target = req.get_param_value("target");
    if (target != "en" && target != "zh") {
        write_json_error(res, 400, "target 必须是 en 或 zh");
        return;
    }
    const std::int64_t remaining = store.with([&](store::Database& db) {
        // For en a row counts when title_en is NULL or blank; for zh, when title is blank or
        // equals title_en, with a NULL title_en compared as empty, so a title of Shoes with a
        // title_en of Shoes counts.
        store::Statement query = db.prepare(
            "SELECT COUNT(*) FROM partner_products WHERE CASE WHEN ?1 = 'en'"
            " THEN TRIM(COALESCE(title_en, '')) = ''"
            " ELSE TRIM(title) = '' OR title = COALESCE(title_en, '') END");
        query.bind_text(1, target);
        query.step();
        return query.column_int(0);
    });
    // Every call ends here: 503 with nothing translated, done false, and the counted remainder.
    write_json_status(res, 503,
                      {{"translated", 0},
                       {"remaining", remaining},
                       {"done", false},
                       {"error", "翻译服务未配置"}});
}

template <class Handler>
httplib::Server::Handler with(store::Store& store, const Runtime& runtime, Handler handler) {
    // The runtime pointer is copied into each handler, while the store is kept by reference.
    return [&store, runtime, handler](const httplib::Request& req, httplib::Response& res) {
        handler(store, *runtime, req, res);
    };
}

}  // namespace

void mount_admin_product_paths(PathTable& server, store::Store& store, const Runtime& runtime) {
    // The upload path takes raw bytes up to the upload limit rather than a JSON body.
    server.PostBytes("/api/admin/images/upload", shop::kMaxUploadBytes,
                     with(store, runtime, upload_image));
    server.Post("/api/admin/keywords", with(store, runtime, keywords));
    server.Post("/api/admin/subcategory-kami", with(store, runtime, subcategory_kami));
    // The console posts here without a body.
    server.PostBytes("/api/accsmarket/translate-titles", kNoBody,
                     with(store, runtime, translate_titles));
}

}  // namespace lumora::api
