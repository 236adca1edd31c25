/*
 * Serves the customer side of the support chat: the assistant's streamed answer, picture uploads,
 * and the uploaded pictures themselves. A reply runs in two phases. First, plan_reply uses one
 * transaction to check that the session is live and with the assistant, claim its unanswered
 * question and gather knowledge for it. Then, outside that transaction, compose_reply builds an
 * answer, optionally passed through the AI caller, and a ReplyStream sends it as server-sent
 * events and stores it. An upload is sniffed before its transaction and stored under the session's
 * owner, and serving returns the type it sniffed as. With demo, the development paths are mounted
 * as well.
 */
#include "api/support_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "api/support_stream.hpp"
#include "shop/support_ai.hpp"
#include "shop/support_assistant.hpp"
#include "shop/support_input.hpp"
#include "shop/support_knowledge.hpp"
#include "shop/support_sessions.hpp"
#include "shop/uploads.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

// One 404 text shared by the reply and upload paths, whether the session is unknown or closed.
constexpr std::string_view kSessionMissing = "会话不存在";

// What a reply needs from the store, read (and its question claimed) in one
// short transaction before anything is streamed.
struct Question {
    std::string text;
    std::string locale;
    bool verified = false;
    // Looked up with the customer's e-mail only when the session's e-mail is verified; otherwise
    // with no e-mail at all.
    shop::Knowledge knowledge;
};

// The default value means no live session (404). Found with no question means the stream sends
// only "done".
struct ReplyPlan {
    bool session_found = false;
    std::optional<Question> question;  // nothing: only "done"
};

ReplyPlan plan_reply(store::Database& db, const std::string& session_id,
                     const std::optional<std::string>& locale) {
    store::Transaction tx(db);
    const std::optional<shop::SupportSession> session = shop::live_support_session(db, session_id);
    if (!session) {
        return {};
    }
    // A chat handed to a person, or in any status other than the assistant's, gets "done" and no
    // assistant text.
    if (session->status != shop::kStatusAi) {
        return {true, std::nullopt};
    }
    // The claim happens inside this transaction, so a second reply for the same question finds
    // nothing to claim and gets just "done".
    std::optional<shop::ClaimedQuestion> claimed = shop::claim_unanswered(db, *session);
    if (!claimed) {
        return {true, std::nullopt};
    }
    Question question;
    // A locale sent with the request goes through chat_locale. Without one, the session's own
    // locale is used.
    question.locale = locale ? shop::chat_locale(*locale) : session->locale;
    question.verified = session->email_verified;
    question.knowledge =
        shop::look_up_knowledge(db, claimed->text, question.locale,
                                session->email_verified ? session->email : std::nullopt);
    question.text = std::move(claimed->text);
    // Commit happens only after the knowledge lookup. The earlier returns skip it, so they record
    // no claim.
    tx.commit();
    return {true, std::move(question)};
}

void reply(store::Store& store, const std::shared_ptr<const shop::SupportRuntime>& runtime,
           const httplib::Request& req, httplib::Response& res) {
    const std::optional<nlohmann::json> body = json_object_body(req, res, kMaxReplyBodyBytes);
    if (!body) {
        return;
    }
    const std::optional<std::string> session_id =
        json_text_member(*body, "sessionId", shop::kMaxSessionIdChars);
    if (!session_id) {
        write_json_error(res, 400, "请求体必须是带 sessionId 的 JSON 对象");
        return;
    }
    // An optional locale of at most 16 characters, passed to plan_reply.
    const std::optional<std::string> locale = json_text_member(*body, "locale", 16);
    ReplyPlan plan =
        store.with([&](store::Database& db) { return plan_reply(db, *session_id, locale); });
    if (!plan.session_found) {
        write_json_error(res, 404, kSessionMissing);
        return;
    }
    std::optional<shop::AssistantReply> answer;
    if (plan.question) {
        const Question& q = *plan.question;
        // The composed answer is always built first. With an AI caller, assisted_reply also
        // receives it as the reply to work from.
        answer = shop::compose_reply(q.text, q.locale, q.verified, q.knowledge);
        if (runtime->ai) {
            answer = shop::assisted_reply(store, *runtime->ai, q.text, q.locale, *answer);
        }
    }
    // Both callbacks below hold this shared pointer, so the stream lives until the response is
    // finished.
    auto stream = std::make_shared<ReplyStream>(store, runtime, *session_id, std::move(answer));
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    // Proxies in front of the service must pass each event on at once.
    res.set_header("X-Accel-Buffering", "no");
    // next runs once per chunk request. The release callback runs when the response ends,
    // successfully or not, and stores the reply if "done" was never reached.
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream](std::size_t /*offset*/, httplib::DataSink& sink) { return stream->next(sink); },
        [stream](bool /*success*/) { stream->release(); });
}

void upload(store::Store& store, const shop::SupportRuntime& runtime, const httplib::Request& req,
            httplib::Response& res) {
    const std::string session_id = req.get_param_value("sessionId");
    // Empty or over-long ids get the same 404 as an unknown session, without entering the store.
    if (session_id.empty() || session_id.size() > shop::kMaxSessionIdChars) {
        write_json_error(res, 404, kSessionMissing);
        return;
    }
    // A body without a length is cut off by the server at the same size.
    if (req.body.size() > shop::kMaxUploadBytes) {
        write_json_error(res, 413, "图片不能超过 5 MB");
        return;
    }
    // Sniffed outside the transaction. A null result is reported only after the session check
    // below.
    const std::optional<shop::ImageType> type = shop::sniff_image(req.body);
    enum class Outcome { NoSession, NotPicture, Stored };
    std::string name;
    const std::int64_t now = runtime.clock();
    // The session is checked first, so a non-picture sent to an unknown session gets 404 rather
    // than 415.
    const Outcome outcome = store.with([&](store::Database& db) {
        store::Transaction tx(db);
        if (!shop::live_support_session(db, session_id)) {
            return Outcome::NoSession;
        }
        if (!type) {
            return Outcome::NotPicture;
        }
        // name is captured by reference and set only on the Stored path, which is the only one
        // that reaches the reply below.
        name = shop::store_upload(db, req.body, *type, shop::support_upload_owner(session_id), now);
        tx.commit();
        return Outcome::Stored;
    });
    switch (outcome) {
        case Outcome::NoSession:
            write_json_error(res, 404, kSessionMissing);
            return;
        case Outcome::NotPicture:
            write_json_error(res, 415, "只能上传 PNG、JPEG、GIF 或 WebP 图片");
            return;
        case Outcome::Stored:
            break;
    }
    write_json_ok(res, {{"url", std::string(shop::kSupportFilesPath) + name}});
}

void serve_file(store::Store& store, const httplib::Request& req, httplib::Response& res) {
    // The first capture of the ([^/]+) pattern mounted below, i.e. the rest of the path after the
    // files prefix.
    const std::string name = req.matches[1];
    std::optional<shop::StoredUpload> found;
    // Names that fail is_upload_name never reach the store and get the same not-found reply as
    // unknown ones.
    if (shop::is_upload_name(name)) {
        found = store.with([&](store::Database& db) { return shop::find_upload(db, name); });
    }
    if (!found) {
        write_not_found(res);
        return;
    }
    res.status = 200;
    res.set_content(found->bytes, found->mime);
    // The type was sniffed when the picture came in: browsers must keep to
    // it, and never run the file as a page of this origin.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Disposition", "inline");
    res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    // A name is never reused for other bytes.
    res.set_header("Cache-Control", "private, max-age=31536000, immutable");
}

}  // namespace

// The store is captured by reference and the runtime by shared pointer copy, so each handler keeps
// the runtime alive.
void mount_support_paths(PathTable& server, store::Store& store,
                         const std::shared_ptr<const shop::SupportRuntime>& runtime, bool demo) {
    server.Post("/api/support/reply",
                [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                    reply(store, runtime, req, res);
                });
    server.PostBytes("/api/support/upload", shop::kMaxUploadBytes,
                     [&store, runtime](const httplib::Request& req, httplib::Response& res) {
                         upload(store, *runtime, req, res);
                     });
    server.Get(std::string(shop::kSupportFilesPath) + "([^/]+)",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   serve_file(store, req, res);
               });
    // The development paths below exist only with demo.
    if (demo) {
        mount_support_dev_paths(server, store, runtime);
    }
}

}  // namespace lumora::api
