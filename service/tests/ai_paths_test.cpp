// The console's AI paths and the chat assistant over real HTTP, with the
// providers on loopback: a translation only ever comes from a provider, the
// image-translation key stays write-only, and the chat answers through the
// providers or says its answer is scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "admin_orders_fixture.hpp"
#include "ai_fake_providers.hpp"
#include "shop/ai_caller.hpp"
#include "shop/ai_prompts.hpp"
#include "shop/ai_providers.hpp"
#include "shop/support_ai.hpp"
#include "support_fixture.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Registers one provider in the store with the OpenAI format, the single model "m", a test key and
// the given priority. The fields are built as a wire object so that they go through
// shop::add_provider by way of rpc::InputReader.
void add_provider(store::Store& store, const std::string& name, const std::string& base,
                  std::int64_t priority) {
    const wire::Value input = input_object({{"name", wire::Value(name)},
                                            {"baseURL", wire::Value(base)},
                                            {"models", wire::Value::array({"m"})},
                                            {"format", wire::Value("openai")},
                                            {"currency", wire::Value("¥")},
                                            {"priority", wire::Value(priority)},
                                            {"apiKey", wire::Value("sk-test")}});
    store.with([&](store::Database& db) { shop::add_provider(db, rpc::InputReader(input), 0); });
}

// Counts the ai_usage rows logged under one source. The tests use it to show that every provider
// attempt is logged, failed ones included. For example, one broken provider gives 1 row, and a
// broken provider followed by a working one gives 2.
std::int64_t usage_rows(store::Store& store, const std::string& source) {
    return store.with([&](store::Database& db) {
        store::Statement q = db.prepare("SELECT COUNT(*) FROM ai_usage WHERE source = ?1");
        q.bind_text(1, source).step();
        return q.column_int(0);
    });
}

// Admin console fixture whose AI calls go out over real HTTP. It uses a curl chat client, so the
// providers added with add_provider are reached at the loopback URLs handed out by fake_.
class AiPathsTest : public AdminOrdersTest {
protected:
    AiPathsTest() {
        // The clock lambda captures this, so every logged call carries the fixture's shop time
        // rather than the wall clock.
        support_->ai = std::make_shared<shop::AiCaller>(shop_.store(), shop::curl_chat_client(),
                                                        [this] { return shop_.now(); });
        // Replaces the inherited service with one built around support_, so the admin paths use
        // the AiCaller set up on the line above.
        service_ = std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), false, support_);
    }
    Reply translate(const json& body) {
        return post("/api/admin/translate-prompt", body, std::nullopt, token_);
    }
    // With a body the settings are saved by POST; without one they are read by GET. The GET goes
    // through the raw client because post only sends bodies.
    Reply imgtrans(const std::optional<json>& body) {
        if (body) {
            return post("/api/admin/imgtrans", *body, std::nullopt, token_);
        }
        const httplib::Result result =
            service_->client().Get("/api/admin/imgtrans", {{"Authorization", "Bearer " + token_}});
        // A failed connection yields a default Reply, so the test's comparisons fail instead of
        // dereferencing an empty result.
        return result ? Reply{result->status, json::parse(result->body)} : Reply{};
    }

    // base(Ok) answers with kFakeAnswer and base(Fail) fails the call. last_body holds the most
    // recent request body, and hits counts the requests that reached one endpoint.
    FakeProviders fake_;
    std::shared_ptr<shop::SupportRuntime> support_ = std::make_shared<shop::SupportRuntime>();
};

// The reply is the same 503 whether no provider is configured or every configured one fails, so
// the caller cannot tell the two apart.
TEST_F(AiPathsTest, WithoutAProviderThereIsNoTranslation) {
    const Reply none = translate({{"text", "你是客服"}, {"target", "en"}});
    EXPECT_EQ(none.status, 503);
    EXPECT_EQ(none.body, json({{"error", "没有可用的 AI 服务"}}));

    add_provider(shop_.store(), "Broken", fake_.base(FakeProviders::Fail), 1);
    const Reply failed = translate({{"text", "你是客服"}, {"target", "en"}});
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body, json({{"error", "没有可用的 AI 服务"}}));
    // The failed attempt is still logged once under the path's source.
    EXPECT_EQ(usage_rows(shop_.store(), "prompt_translate"), 1);
}

TEST_F(AiPathsTest, ATranslationComesFromTheProviderWithTheTargetsPrompt) {
    add_provider(shop_.store(), "Working", fake_.base(FakeProviders::Ok), 1);
    const Reply reply = translate({{"text", "你是客服"}, {"target", "en"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, json({{"translated", kFakeAnswer}}));
    // The provider receives two messages. The first is the stored prompt for the target language,
    // read back with prompt_text so that the test follows whatever the database holds. The second
    // is the text to translate, unchanged.
    const json sent = fake_.last_body()["messages"];
    EXPECT_EQ(sent[0]["content"], db([](store::Database& d) {
                  return shop::prompt_text(d, "prompt_translate", "en");
              }));
    EXPECT_EQ(sent[1]["content"], "你是客服");
    EXPECT_EQ(usage_rows(shop_.store(), "prompt_translate"), 1);
    // A target outside those accepted, here "ja", and a request without text are both refused with
    // 400. Each check runs after the one successful call, so the usage count above stays 1.
    EXPECT_EQ(translate({{"text", "x"}, {"target", "ja"}}).status, 400);
    EXPECT_EQ(translate({{"target", "en"}}).status, 400);
}

TEST_F(AiPathsTest, TheImageTranslationKeyIsWriteOnly) {
    const json defaults = imgtrans(std::nullopt).body;
    // Before anything is saved, the read reports no key and an empty mask.
    EXPECT_EQ(defaults["hasKey"], false);
    EXPECT_EQ(defaults["keyMask"], "");

    json input{{"enabled", true},     {"region", "cn"}, {"detectModel", "vl"},
               {"editModel", "edit"}, {"dryRun", true}, {"apiKey", "sk-image-123"}};
    const Reply saved = imgtrans(input);
    EXPECT_EQ(saved.status, 200);
    // The answer echoes every setting except the key itself, which appears only as hasKey and a
    // mask. Here the mask is twelve asterisks, and the key sent is twelve characters too.
    EXPECT_EQ(saved.body, json({{"enabled", true},
                                {"region", "cn"},
                                {"detectModel", "vl"},
                                {"editModel", "edit"},
                                {"dryRun", true},
                                {"hasKey", true},
                                {"keyMask", "************"}}));

    // The second save sends no apiKey and turns the feature off. hasKey stays true because leaving
    // the key out keeps the stored one rather than clearing it.
    input.erase("apiKey");
    input["enabled"] = false;
    EXPECT_EQ(imgtrans(input).body["hasKey"], true) << "no key typed: the stored one stays";
    const json read = imgtrans(std::nullopt).body;
    EXPECT_EQ(read["enabled"], false);
    // No part of the key's text appears anywhere in the read-back JSON.
    EXPECT_EQ(read.dump().find("sk-image"), std::string::npos);

    // Changing only the region, from the saved "cn" to "eu", is enough for the save to be refused.
    input["region"] = "eu";
    EXPECT_EQ(imgtrans(input).status, 400);
}

// Chat assistant fixture. between_chunks is emptied so nothing extra runs between the streamed
// parts of a reply, and ai is set to a real caller just as in the console fixture.
class AiSupportTest : public SupportTest {
protected:
    AiSupportTest() {
        support_->between_chunks = [] {};
        support_->ai = std::make_shared<shop::AiCaller>(shop_.store(), shop::curl_chat_client(),
                                                        [this] { return shop_.now(); });
    }

    // Asks the question in a new chat and answers the reply's text.
    std::string ask(const std::string& question) {
        // The message is stored before the service starts. The service is built inside ask and is
        // stopped when ask returns, so each question gets a fresh server over the same store.
        const std::string id = new_session();
        say(id, question);
        const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                     support_);
        const httplib::Result result = service.client().Post(
            "/api/support/reply", json{{"sessionId", id}, {"locale", "zh"}}.dump(),
            "application/json");
        EXPECT_TRUE(result);
        // parse_events splits the streamed body into events, and delta_text takes the reply's text
        // from them. A missing result gives empty text, so the comparison that follows fails
        // clearly.
        const std::string text = result ? delta_text(parse_events(result->body)) : "";
        EXPECT_EQ(lines(id).back(), (Line{"assistant", text})) << "the reply is stored as sent";
        return text;
    }

    // Each AiSupportTest gets its own fake endpoints, so hits and last_body only reflect this
    // test.
    FakeProviders fake_;
};

const std::string kQuestion = "你们的商品能用多久";

// The broken provider has priority 1 and the working one has priority 2. The answer comes from the
// working one, and both attempts are logged, which makes two support usage rows.
TEST_F(AiSupportTest, TheAssistantAnswersThroughTheProviders) {
    add_provider(shop_.store(), "Broken", fake_.base(FakeProviders::Fail), 1);
    add_provider(shop_.store(), "Working", fake_.base(FakeProviders::Ok), 2);

    EXPECT_EQ(ask(kQuestion), kFakeAnswer);

    const json sent = fake_.last_body()["messages"];
    // The rules' reply is computed directly with the same question and locale. The check then only
    // needs it to appear somewhere inside the first message.
    const std::string scripted = shop::compose_reply(kQuestion, "zh", false, {}).text;
    EXPECT_NE(sent[0]["content"].get<std::string>().find(scripted), std::string::npos)
        << "the rules' answer goes along as the shop's information";
    EXPECT_EQ(sent[1]["content"], kQuestion);
    EXPECT_EQ(usage_rows(shop_.store(), "support"), 2);
}

// With only a failing provider, the scripted text is sent, followed by a blank line and the
// scripted note. There is one usage row, for the single failed attempt.
TEST_F(AiSupportTest, WhenNoProviderAnswersTheScriptedReplySaysSo) {
    add_provider(shop_.store(), "Broken", fake_.base(FakeProviders::Fail), 1);
    const std::string scripted = shop::compose_reply(kQuestion, "zh", false, {}).text;

    EXPECT_EQ(ask(kQuestion), scripted + "\n\n" + std::string(shop::kScriptedNoteZh));
    EXPECT_EQ(usage_rows(shop_.store(), "support"), 1);
}

// A hand-off request is answered by the rules alone: the working provider is never contacted, as
// its hit count of zero shows.
TEST_F(AiSupportTest, HandOffsStayWithTheRules) {
    add_provider(shop_.store(), "Working", fake_.base(FakeProviders::Ok), 1);
    const std::string handoff = shop::compose_reply("转人工", "zh", false, {}).text;

    EXPECT_EQ(ask("转人工"), handoff);
    EXPECT_EQ(fake_.hits(FakeProviders::Ok), 0);
}

}  // namespace
}  // namespace lumora::testing
