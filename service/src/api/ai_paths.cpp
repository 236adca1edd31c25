/*
 * Serves the console's prompt translation and the image-translation settings, each behind
 * require_admin checked with the runtime's clock. The settings are kept as two setting rows: a
 * JSON record under ai.imgtrans and the API key alone under ai.imgtrans.api_key. imgtrans_record
 * merges the two into the answer and puts a mask and a hasKey flag in place of the key. Saving
 * checks the body with imgtrans_input, writes the record and any newly typed key in one
 * transaction, then answers with the record read back. Translation reads its system prompt from
 * the store, then asks the AiCaller after that store call has returned.
 */
#include "api/ai_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/presence.hpp"
#include "api/routes.hpp"
#include "shop/ai_caller.hpp"
#include "shop/ai_prompts.hpp"
#include "shop/orders_runtime.hpp"
#include "store/settings.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::api {
namespace {

// json_object_body gets this as its limit. The prompt limit of 60 KiB leaves 4 KiB of the body for
// target and the JSON around the text.
constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024;
constexpr std::size_t kMaxPromptBytes = std::size_t{60} * 1024;
constexpr std::size_t kMaxModelBytes = 100;
constexpr std::size_t kMaxKeyBytes = 512;
// request.task gets at most this many characters of the text, cut by bounded_text.
constexpr std::size_t kMaxTaskChars = 200;
constexpr std::string_view kImgTransKey = "ai.imgtrans";
// Apart from the record, so that no reader of the record can pass the key on.
constexpr std::string_view kImgTransSecretKey = "ai.imgtrans.api_key";

// A member of the stored record when it has the default's type, else the
// default: the record can also be edited by hand in the raw settings.
template <typename T>
T member_or(const nlohmann::json& record, const char* name, T fallback) {
    // An absent member gives the fallback. So does a member of the wrong type, such as "enabled":
    // "yes".
    const auto it = record.find(name);
    if (it == record.end()) {
        return fallback;
    }
    // if constexpr picks the branch at compile time. Calls for text members must name std::string
    // explicitly, because a literal fallback would otherwise deduce const char*, which the else
    // branch cannot return.
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else {
        return it->is_string() ? it->get<std::string>() : fallback;
    }
}

nlohmann::json imgtrans_record(store::Database& db) {
    // A missing row parses "{}". With exceptions off, invalid text yields a discarded value, which
    // the object check below replaces, just like an array or a number, so every member falls back
    // to its default.
    nlohmann::json stored =
        nlohmann::json::parse(store::get_setting(db, kImgTransKey).value_or("{}"), nullptr, false);
    if (!stored.is_object()) {
        stored = nlohmann::json::object();
    }
    // Only the key's length leaves this function. A 12-character key gives hasKey true and keyMask
    // "************". A missing key gives false and "".
    const std::string key = store::get_setting(db, kImgTransSecretKey).value_or("");
    return {{"enabled", member_or(stored, "enabled", false)},
            {"region", member_or<std::string>(stored, "region", "intl")},
            {"detectModel", member_or<std::string>(stored, "detectModel", "qwen-vl-max")},
            {"editModel", member_or<std::string>(stored, "editModel", "qwen-image-edit")},
            {"dryRun", member_or(stored, "dryRun", false)},
            {"hasKey", !key.empty()},
            {"keyMask", std::string(key.size(), '*')}};
}

// The record the body describes, or nothing after answering 400.
std::optional<nlohmann::json> imgtrans_input(const nlohmann::json& body, httplib::Response& res) {
    // Only real JSON booleans count. The string "true" or the number 1 yields nullopt, and so a
    // 400.
    const auto flag = [&](const char* name) {
        const auto it = body.find(name);
        return it != body.end() && it->is_boolean() ? std::optional(it->get<bool>()) : std::nullopt;
    };
    const std::optional<bool> enabled = flag("enabled");
    const std::optional<bool> dry_run = flag("dryRun");
    const std::optional<std::string> region = json_text_member(body, "region", 8);
    const std::optional<std::string> detect = json_text_member(body, "detectModel", kMaxModelBytes);
    const std::optional<std::string> edit = json_text_member(body, "editModel", kMaxModelBytes);
    // Comparing an optional with a literal is false when it holds nothing, so an absent or
    // rejected region fails both tests and answers 400.
    if (!enabled || !dry_run || !detect || !edit || (region != "intl" && region != "cn")) {
        write_json_error(res, 400,
                         "需要 enabled、dryRun（布尔）、region（intl 或 cn）、detectModel 和 "
                         "editModel（1 到 100 个字符）");
        return std::nullopt;
    }
    // Model names are stored trimmed. apiKey is never part of this record; save_imgtrans handles
    // it separately.
    return nlohmann::json{{"enabled", *enabled},
                          {"region", *region},
                          {"detectModel", std::string(util::trimmed(*detect))},
                          {"editModel", std::string(util::trimmed(*edit))},
                          {"dryRun", *dry_run}};
}

void save_imgtrans(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<nlohmann::json> record = imgtrans_input(*body, res);
    if (!record) {
        return;
    }
    // If apiKey is absent, rejected or only blanks, typed is empty and the stored key stays
    // untouched.
    const std::optional<std::string> key = json_text_member(*body, "apiKey", kMaxKeyBytes);
    const std::string typed(util::trimmed(key.value_or("")));
    write_json_ok(res, store.with([&](store::Database& db) {
        // Both rows commit together. The record is re-read inside the same store call, so the
        // answer shows what was just written.
        store::Transaction tx(db);
        store::put_setting(db, kImgTransKey, record->dump());
        if (!typed.empty()) {
            store::put_setting(db, kImgTransSecretKey, typed);
        }
        tx.commit();
        return imgtrans_record(db);
    }));
}

void translate_prompt(store::Store& store, shop::AiCaller* ai, const httplib::Request& req,
                      httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> text = json_text_member(*body, "text", kMaxPromptBytes);
    const std::optional<std::string> target = json_text_member(*body, "target", 8);
    // Input is checked before the caller, so bad input answers 400 even when there is no AI
    // service.
    if (!text || util::trimmed(*text).empty() || (target != "zh" && target != "en")) {
        write_json_error(res, 400, "需要 text 和 target（zh 或 en）");
        return;
    }
    if (ai == nullptr) {
        write_json_error(res, 503, shop::kNoAiService);
        return;
    }
    // The prompt row is chosen by target. The store call ends here, so the ask below runs outside
    // store.with.
    const std::string system = store.with(
        [&](store::Database& db) { return shop::prompt_text(db, "prompt_translate", *target); });
    shop::AiRequest request;
    request.source = "prompt_translate";
    request.task = bounded_text(*text, kMaxTaskChars);
    request.messages = {{"system", system}, {"user", *text}};
    // source_ip is only set when the connection reported an address.
    if (!req.remote_addr.empty()) {
        request.source_ip = req.remote_addr;
    }
    // Getting no answer reports the same 503 as having no caller.
    const std::optional<shop::AiAnswer> answer = ai->ask(request);
    if (!answer) {
        write_json_error(res, 503, shop::kNoAiService);
        return;
    }
    write_json_ok(res, {{"translated", std::string(util::trimmed(answer->text))}});
}

}  // namespace

void mount_ai_paths(PathTable& server, store::Store& store,
                    const std::shared_ptr<const shop::OrderRuntime>& runtime,
                    const std::shared_ptr<shop::AiCaller>& ai) {
    // Each handler copies the runtime and ai shared_ptrs, keeping them alive, but holds the store
    // by reference. ai may be null; get() then passes nullptr and translate_prompt answers 503.
    server.Post("/api/admin/translate-prompt",
                [&store, runtime, ai](const httplib::Request& req, httplib::Response& res) {
                    if (require_admin(store, req, res, runtime->clock())) {
                        translate_prompt(store, ai.get(), req, res);
                    }
                });
    server.Get("/api/admin/imgtrans",
               [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                   if (require_admin(store, req, res, runtime->clock())) {
                       // imgtrans_record is passed to store.with directly as the callable.
                       write_json_ok(res, store.with(imgtrans_record));
                   }
               });
    server.Post("/api/admin/imgtrans",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    if (require_admin(store, req, res, runtime->clock())) {
                        save_imgtrans(store, req, res);
                    }
                });
}

}  // namespace lumora::api
