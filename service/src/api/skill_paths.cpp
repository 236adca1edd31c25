/*
 * Serves the console's skill paths: upload and serve binary assets, draft a SKILL.md through the
 * AI caller, and import a skill from a zip or a URL. Every /api/admin path passes require_admin
 * with the runtime's clock first. Only the asset GET is open, and it is keyed by a 32-hex id. Both
 * imports go through importing, which turns SkillImportError into its status and message, and
 * import_reply, which stores the files. Handlers hold the store by reference and the runtime, ai
 * and fetcher by shared_ptr.
 */
#include "api/skill_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/presence.hpp"
#include "api/routes.hpp"
#include "shop/ai_caller.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/skills.hpp"
#include "shop/skills_fetch.hpp"
#include "shop/skills_zip.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

constexpr std::size_t kMaxJsonBytes = std::size_t{16} * 1024;
constexpr std::size_t kMaxUrlBytes = 2048;
constexpr std::size_t kMaxDescriptionBytes = std::size_t{8} * 1024;

constexpr std::string_view kDraftPrompt =
    "You write skills for an AI assistant. A skill is one Markdown file named SKILL.md. It "
    "starts with a front-matter block between two lines of three dashes, giving `name` (a "
    "short name) and `description` (one or two sentences on when the assistant should use the "
    "skill), followed by clear, numbered instructions. Write the skill the user describes, in "
    "the language of the description. Output only the file's text, with no code fence and no "
    "explanation.";

// The model's text without a code fence wrapped around it.
std::string unfenced(std::string_view text) {
    // Unwrapping needs a ``` at both ends and more than six characters, so a bare "``````" is kept
    // as it is. The whole first line, language tag included, is dropped. "```md\n# x\n```" becomes
    // "# x". A fence with no newline becomes empty, which draft answers with 503.
    std::string_view t = util::trimmed(text);
    if (t.starts_with("```") && t.ends_with("```") && t.size() > 6) {
        t.remove_suffix(3);
        const std::size_t newline = t.find('\n');
        t = newline == std::string_view::npos ? std::string_view{} : t.substr(newline + 1);
    }
    return std::string(util::trimmed(t));
}

// A name for Content-Disposition: letters, digits, ".", "-" and "_" only.
std::string download_name(std::string_view path) {
    // Keeps only the last path segment and replaces each other byte with '_', so a '"' can never
    // end the header's quoted name. "docs/My File.pdf" becomes "My_File.pdf", and an empty result
    // becomes "file".
    const std::size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) {
            c = '_';
        }
    }
    return name.empty() ? "file" : name;
}

// The import as the console stores it; binary files become assets first.
nlohmann::json import_reply(store::Store& store, const shop::SkillImport& skill, std::int64_t now) {
    nlohmann::json files = nlohmann::json::array();
    // All asset writes happen inside one transaction, committed only after every file has been
    // handled.
    store.with([&](store::Database& db) {
        store::Transaction tx(db);
        for (const shop::UnpackedFile& f : skill.files) {
            // Inline text needs both a text check and the size bound. A text file over
            // kMaxSkillTextBytes is stored as a binary asset instead.
            if (shop::is_text_content(f.bytes) && f.bytes.size() <= shop::kMaxSkillTextBytes) {
                files.push_back({{"path", f.path}, {"type", "text"}, {"content", f.bytes}});
                continue;
            }
            const shop::StoredAsset asset = shop::store_skill_asset(db, f.bytes, f.path, now);
            files.push_back({{"path", f.path},
                             {"type", "binary"},
                             {"url", asset.url},
                             {"mime", asset.mime},
                             {"size", asset.size}});
        }
        tx.commit();
    });
    return {{"name", skill.name}, {"description", skill.description}, {"files", files}};
}

template <typename F>
void importing(store::Store& store, std::int64_t now, httplib::Response& res, F&& read) {
    // Only SkillImportError is turned into an answer here; any other exception leaves this
    // function.
    try {
        write_json_ok(res, import_reply(store, read(), now));
    } catch (const shop::SkillImportError& e) {
        write_json_error(res, e.status(), e.what());
    }
}

void upload_asset(store::Store& store, std::int64_t now, const httplib::Request& req,
                  httplib::Response& res) {
    const std::string slug = req.get_param_value("slug");
    // Checks apply to the normalised path. Empty, over-long, or the main skill file itself all
    // give 400.
    const std::string path = shop::normalise_skill_path(req.get_param_value("path"));
    if (path.empty() || path.size() > shop::kMaxSkillPathBytes || path == shop::kSkillMain) {
        write_json_error(res, 400, "文件路径无效");
        return;
    }
    if (req.body.size() > shop::kMaxSkillAssetBytes) {
        write_json_error(res, 413, "文件不能超过 5 MB");
        return;
    }
    // An empty slug and an unknown slug both give nothing, which becomes 404. The asset is stored
    // only after the skill is found, in the same store.with call.
    const std::optional<shop::StoredAsset> asset =
        store.with([&](store::Database& db) -> std::optional<shop::StoredAsset> {
            if (slug.empty() || !shop::skill_exists(db, slug)) {
                return std::nullopt;
            }
            return shop::store_skill_asset(db, req.body, path, now);
        });
    if (!asset) {
        write_json_error(res, 404, "没有这个技能");
        return;
    }
    write_json_ok(res, {{"url", asset->url}, {"mime", asset->mime}, {"size", asset->size}});
}

void serve_asset(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    // The 32 lowercase hex characters captured by the route's regex.
    const std::string id = req.matches[1];
    const std::optional<shop::SkillAsset> asset =
        store.with([&](store::Database& db) { return shop::find_skill_asset(db, id); });
    if (!asset) {
        write_not_found(res);
        return;
    }
    res.status = 200;
    // Every asset is sent with nosniff, a sandboxing policy and a year-long immutable private
    // cache. Images are shown inline with their own type; anything else is a download as
    // octet-stream.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    res.set_header("Cache-Control", "private, max-age=31536000, immutable");
    if (asset->mime.starts_with("image/")) {
        res.set_header("Content-Disposition", "inline");
        res.set_content(asset->bytes, asset->mime);
        return;
    }
    res.set_header("Content-Disposition",
                   "attachment; filename=\"" + download_name(asset->file_name) + "\"");
    res.set_content(asset->bytes, "application/octet-stream");
}

void draft(shop::AiCaller* ai, const httplib::Request& req, httplib::Response& res) {
    // Body and description are checked before the AI caller, so a malformed request gets 400 even
    // when no AI service is set.
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxJsonBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> description =
        json_text_member(*body, "description", kMaxDescriptionBytes);
    if (!description || util::trimmed(*description).empty()) {
        write_json_error(res, 400, "需要 description");
        return;
    }
    if (ai == nullptr) {
        write_json_error(res, 503, shop::kNoAiService);
        return;
    }
    shop::AiRequest request;
    request.source = "skill_draft";
    // bounded_text caps the task label at 200, while the model still receives the full
    // description.
    request.task = bounded_text(*description, 200);
    request.messages = {{"system", std::string(kDraftPrompt)}, {"user", *description}};
    if (!req.remote_addr.empty()) {
        request.source_ip = req.remote_addr;
    }
    const std::optional<shop::AiAnswer> answer = ai->ask(request);
    // A missing answer and one that is empty after unfencing both give the same 503.
    const std::string text = answer ? unfenced(answer->text) : std::string();
    if (text.empty()) {
        write_json_error(res, 503, shop::kNoAiService);
        return;
    }
    write_json_ok(res, {{"skillMd", text}});
}

}  // namespace

void mount_skill_paths(PathTable& server, store::Store& store,
                       const std::shared_ptr<const shop::OrderRuntime>& runtime,
                       const std::shared_ptr<shop::AiCaller>& ai,
                       const std::shared_ptr<const shop::SkillFetcher>& fetcher) {
    server.PostBytes("/api/admin/skill-asset", shop::kMaxSkillAssetBytes,
                     [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                         if (require_admin(store, req, res, runtime->clock())) {
                             upload_asset(store, runtime->clock(), req, res);
                         }
                     });
    // The route is the asset prefix followed by exactly 32 lowercase hex digits, so any other id
    // never reaches serve_asset.
    server.Get(std::string(shop::kSkillAssetPath) + "([0-9a-f]{32})",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   serve_asset(store, req, res);
               });
    server.Post("/api/admin/skill-draft",
                [&store, runtime, ai](const httplib::Request& req, httplib::Response& res) {
                    if (require_admin(store, req, res, runtime->clock())) {
                        draft(ai.get(), req, res);
                    }
                });
    // The upload limit is the default ZipLimits archive size.
    const std::size_t max_archive = shop::ZipLimits{}.max_archive_bytes;
    server.PostBytes("/api/admin/skill-import-zip", max_archive,
                     [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                         if (require_admin(store, req, res, runtime->clock())) {
                             // Unpacking and conversion run inside importing, so their
                             // SkillImportError becomes the reply's status.
                             importing(store, runtime->clock(), res, [&] {
                                 return shop::skill_from_files(shop::unpack_skill_zip(req.body));
                             });
                         }
                     });
    server.Post(
        "/api/admin/skill-import-url",
        [&store, runtime, fetcher](const httplib::Request& req, httplib::Response& res) {
            if (!require_admin(store, req, res, runtime->clock())) {
                return;
            }
            const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxJsonBytes);
            if (!body) {
                return;
            }
            const std::optional<std::string> url = json_text_member(*body, "url", kMaxUrlBytes);
            if (!url) {
                write_json_error(res, 400, "需要 url");
                return;
            }
            // The URL is trimmed before the fetch. Whitespace-only text passes json_text_member
            // and reaches the fetcher as an empty string.
            importing(store, runtime->clock(), res,
                      [&] { return fetcher->import(std::string(util::trimmed(*url))); });
        });
}

}  // namespace lumora::api
