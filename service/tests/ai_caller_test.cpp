// The fail-over caller against a vendor on loopback: the chain's order,
// resting providers, the usage row of every attempt, and streaming.
#include "shop/ai_caller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_fake_providers.hpp"
#include "shop/ai_client.hpp"
#include "shop/ai_module_config.hpp"
#include "shop/ai_providers.hpp"
#include "shop/ai_usage.hpp"
#include "shop_fixture.hpp"

namespace lumora::testing {
namespace {

// The fixed clock every test starts from, in milliseconds: with cooldownSeconds 10 a resting
// provider comes back at kStart + 10'000, which the resting test checks one millisecond either
// side.
constexpr std::int64_t kStart = 1'797'386'400'000;

// One ai_usage row in the column order that attempts() selects; error reads as an empty string
// where the column is NULL, through the COALESCE in that query.
struct Attempt {
    std::string run_id;
    std::int64_t steps;
    std::string provider;
    int status;
    std::int64_t input_tokens;
    std::int64_t output_tokens;
    std::int64_t cache_read_tokens;
    std::string error;
    std::string source;
};

class AiCallerTest : public ::testing::Test {
protected:
    // Pinning the clock makes the cooldown arithmetic in the tests exact; the caller reads the
    // same clock through the lambda given to caller_.
    AiCallerTest() { shop_.set_now(kStart); }

    // Creates a provider through shop::add_provider with models m-1 and m-2, a 10-second cooldown
    // and the key "sk-" followed by the name, and returns the id read from the result's "id"
    // field.
    std::int64_t add(const std::string& name, const std::string& base, std::int64_t priority,
                     std::int64_t max_failures = 3, const std::string& format = "openai",
                     bool enabled = true) {
        const wire::Value input = input_object({{"name", wire::Value(name)},
                                                {"baseURL", wire::Value(base)},
                                                {"models", wire::Value::array({"m-1", "m-2"})},
                                                {"format", wire::Value(format)},
                                                {"currency", wire::Value("$")},
                                                {"priority", wire::Value(priority)},
                                                {"enabled", wire::Value(enabled)},
                                                {"maxFailures", wire::Value(max_failures)},
                                                {"cooldownSeconds", wire::Value(10)},
                                                {"apiKey", wire::Value("sk-" + name)}});
        // The provider is written inside store().with, so the id comes back out of the lambda as
        // the with call's result.
        return shop_.store().with([&](store::Database& db) {
            return static_cast<std::int64_t>(
                shop::add_provider(db, rpc::InputReader(input), shop_.now())
                    .find("id")
                    ->as_number());
        });
    }

    // Sends the same two-message request each time; only source changes, and it picks the feature
    // group whose assignment applies and is stored in every usage row.
    std::optional<shop::AiAnswer> ask(const std::string& source = "title_translate") {
        shop::AiRequest request;
        request.source = source;
        request.task = "translate this";
        // The user message sits at index 1, and the first test checks it arrives unchanged at
        // messages[1] of the body the vendor receives.
        request.messages = {{"system", "be brief"}, {"user", "你好"}};
        return caller_.ask(request);
    }

    // Reads every usage row ordered by id, so index 0 is the first attempt written; attempts of
    // later calls follow the earlier ones.
    std::vector<Attempt> attempts() {
        return shop_.store().with([](store::Database& db) {
            store::Statement q = db.prepare(
                "SELECT run_id, steps, provider, status, input_tokens, output_tokens,"
                " cache_read_tokens, COALESCE(error, ''), source FROM ai_usage ORDER BY id");
            std::vector<Attempt> rows;
            while (q.step()) {
                rows.push_back({q.column_text(0), q.column_int(1), q.column_text(2),
                                static_cast<int>(q.column_int(3)), q.column_int(4), q.column_int(5),
                                q.column_int(6), q.column_text(7), q.column_text(8)});
            }
            return rows;
        });
    }

    // Members are built in declaration order: caller_ needs shop_ already built for its store and
    // clock, so it must stay below shop_; fake_ stops its server only after caller_ is destroyed.
    ShopHarness shop_;
    FakeProviders fake_;
    shop::AiCaller caller_{shop_.store(), shop::curl_chat_client(), [this] { return shop_.now(); }};
};

// Broken has priority 1 and Working priority 2, and Broken is tried first; the call yields two
// rows sharing one run_id, with steps counting 1 then 2.
TEST_F(AiCallerTest, AFailingProviderFallsOverToTheNextAndEveryAttemptIsLogged) {
    add("Broken", fake_.base(FakeProviders::Fail), 1);
    add("Working", fake_.base(FakeProviders::Ok), 2);

    const std::optional<shop::AiAnswer> answer = ask();

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, kFakeAnswer);
    EXPECT_EQ(answer->provider, "Working");
    EXPECT_EQ(answer->model, "m-1");
    // The key added as "sk-Working" reaches the vendor as a Bearer Authorization header.
    EXPECT_EQ(fake_.last_authorization(), "Bearer sk-Working");
    EXPECT_EQ(fake_.last_body().at("model"), "m-1");
    EXPECT_EQ(fake_.last_body().at("messages").at(1).at("content"), "你好");
    const std::vector<Attempt> rows = attempts();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].provider, "Broken");
    EXPECT_EQ(rows[0].status, shop::kUsageError);
    EXPECT_EQ(rows[0].error, "HTTP 500");
    EXPECT_EQ(rows[1].provider, "Working");
    EXPECT_EQ(rows[1].status, shop::kUsageSuccess);
    // These counts are the fake's usage block: prompt_tokens 12, completion_tokens 5 and
    // cached_tokens 3.
    EXPECT_EQ(rows[1].input_tokens, 12);
    EXPECT_EQ(rows[1].output_tokens, 5);
    EXPECT_EQ(rows[1].cache_read_tokens, 3);
    EXPECT_EQ(rows[1].error, "");
    EXPECT_EQ(rows[0].run_id, rows[1].run_id) << "one call, one run";
    EXPECT_EQ(rows[0].steps, 1);
    EXPECT_EQ(rows[1].steps, 2);
    EXPECT_EQ(rows[1].source, "title_translate");
}

// Trace with maxFailures 2: ask one fails Broken once and writes 2 rows, ask two fails it again
// and writes 4, then at 9'999 ms Broken is skipped and only Working's row is added (5); at 10'000
// ms Broken is called a third time.
TEST_F(AiCallerTest, AProviderRestsAfterMaxFailuresUntilItsCooldownHasPassed) {
    add("Broken", fake_.base(FakeProviders::Fail), 1, /*max_failures=*/2);
    add("Working", fake_.base(FakeProviders::Ok), 2);

    ASSERT_TRUE(ask());
    ASSERT_TRUE(ask());
    EXPECT_EQ(fake_.hits(FakeProviders::Fail), 2) << "below maxFailures it is still tried";

    shop_.set_now(kStart + 9'999);
    ASSERT_TRUE(ask());
    EXPECT_EQ(fake_.hits(FakeProviders::Fail), 2) << "resting: skipped, and no row written";
    EXPECT_EQ(attempts().size(), 5U);

    shop_.set_now(kStart + 10'000);
    ASSERT_TRUE(ask());
    EXPECT_EQ(fake_.hits(FakeProviders::Fail), 3) << "the cooldown has passed";
    // Working has answered each of the four calls.
    EXPECT_EQ(fake_.hits(FakeProviders::Ok), 4);
}

TEST_F(AiCallerTest, ASuccessClearsTheFailureCount) {
    // Flaky is the only provider, so each failed ask returns no answer at all.
    const std::int64_t flaky = add("Flaky", fake_.base(FakeProviders::Ok), 1, /*max_failures=*/2);
    // Point the provider at the failing address and back, as staff would.
    const auto point = [&](FakeProviders::Route route) {
        // Changing base_url in the table directly takes effect on the next ask, because the caller
        // reads the provider row at every call.
        shop_.store().with([&](store::Database& db) {
            db.prepare("UPDATE ai_providers SET base_url = ?1 WHERE id = ?2")
                .bind_text(1, fake_.base(route))
                .bind_int(2, flaky)
                .run();
        });
    };
    // Trace: fail (count 1), success (count back to 0), fail (1), fail (2, now resting), then a
    // skipped call; the failing route is hit three times, not four.
    point(FakeProviders::Fail);
    EXPECT_FALSE(ask());
    point(FakeProviders::Ok);
    EXPECT_TRUE(ask());
    point(FakeProviders::Fail);
    EXPECT_FALSE(ask());
    EXPECT_FALSE(ask()) << "second failure in a row: it rests now";
    EXPECT_FALSE(ask());
    EXPECT_EQ(fake_.hits(FakeProviders::Fail), 3);
}

// Off is disabled and gets neither a call nor a row; Claude's anthropic format is refused without
// a request, since the Ok route counts no hits, but still logs an error row naming Anthropic;
// Broken fails last, so ask returns nothing.
TEST_F(AiCallerTest, DisabledAndAnthropicProvidersAreNotCalledAndNoAnswerIsNothing) {
    add("Off", fake_.base(FakeProviders::Ok), 1, 3, "openai", /*enabled=*/false);
    add("Claude", fake_.base(FakeProviders::Ok), 2, 3, "anthropic");
    add("Broken", fake_.base(FakeProviders::Fail), 3);

    EXPECT_FALSE(ask());

    EXPECT_EQ(fake_.hits(FakeProviders::Ok), 0);
    const std::vector<Attempt> rows = attempts();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].provider, "Claude");
    EXPECT_EQ(rows[0].status, shop::kUsageError);
    EXPECT_NE(rows[0].error.find("Anthropic"), std::string::npos);
    EXPECT_EQ(rows[1].provider, "Broken");
}

// Assigning Working to the support group puts it ahead of Broken for the source "support", while
// the source "keywords" still follows priority and reaches Broken first.
TEST_F(AiCallerTest, TheFeaturesAssignedProviderIsTriedFirst) {
    add("Broken", fake_.base(FakeProviders::Fail), 1);
    add("Working", fake_.base(FakeProviders::Ok), 2);
    shop_.store().with([&](store::Database& db) {
        const wire::Value config = input_object(
            {{"config",
              input_object({{"support", input_object({{"provider", wire::Value("Working")}})}})}});
        // set_module_config takes the same config object the console sends, here naming only the
        // support group.
        shop::set_module_config(db, rpc::InputReader(config), shop_.now());
    });

    ASSERT_TRUE(ask("support"));
    EXPECT_EQ(fake_.hits(FakeProviders::Fail), 0);
    ASSERT_TRUE(ask("keywords")) << "another group keeps the chain's order";
    EXPECT_EQ(fake_.hits(FakeProviders::Fail), 1);
}

// Each streamed piece reaches on_delta in order, the answer's text is their concatenation "Hel" +
// "lo, " + "world", and the usage comes from the final event's counts 7 and 3.
TEST_F(AiCallerTest, AStreamedReplyArrivesInPiecesWithItsUsage) {
    add("Streamer", fake_.base(FakeProviders::Stream), 1);
    std::vector<std::string> pieces;
    shop::AiRequest request;
    request.source = "support";
    request.messages = {{"user", "hi"}};
    request.stream = true;
    request.on_delta = [&](std::string_view piece) { pieces.emplace_back(piece); };

    const std::optional<shop::AiAnswer> answer = caller_.ask(request);

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "Hello, world");
    EXPECT_EQ(pieces, std::vector<std::string>(kFakeStream.begin(), kFakeStream.end()));
    EXPECT_EQ(fake_.last_body().at("stream"), true);
    const std::vector<Attempt> rows = attempts();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].input_tokens, 7);
    EXPECT_EQ(rows[0].output_tokens, 3);
}

// 300 characters of three bytes make 900 bytes; 500 bytes would end inside the 167th character, so
// the stored task stops at 498 bytes, 166 whole characters.
TEST_F(AiCallerTest, ALongTaskIsCutBetweenCharacters) {
    add("Working", fake_.base(FakeProviders::Ok), 1);
    shop::AiRequest request;
    request.source = "support";
    std::string task;
    for (int i = 0; i < 300; ++i) {
        task += "问";  // three bytes each: 500 bytes fall inside a character
    }
    request.task = task;
    request.messages = {{"user", "hi"}};
    ASSERT_TRUE(caller_.ask(request));
    const std::string stored = shop_.store().with([](store::Database& db) {
        store::Statement q = db.prepare("SELECT task FROM ai_usage");
        q.step();
        return q.column_text(0);
    });
    EXPECT_EQ(stored, task.substr(0, 498));
}

// One reply body for parse_completion, with the expected ok flag and text.
struct CompletionCase {
    const char* name;
    std::string body;
    bool ok;
    std::string text;
};

class CompletionParsing : public ::testing::TestWithParam<CompletionCase> {};

// An error message is expected exactly when the reply is refused.
TEST_P(CompletionParsing, OnlyAReplyWithTextInTheFirstChoiceAnswers) {
    const shop::ChatResult result = shop::parse_completion(GetParam().body);
    EXPECT_EQ(result.ok, GetParam().ok);
    EXPECT_EQ(result.text, GetParam().text);
    EXPECT_EQ(result.error.empty(), GetParam().ok);
}

// NotJson, NoChoices, BlankText and NullText are refused, while OddUsage shows a non-numeric token
// count does not cost a reply its text.
INSTANTIATE_TEST_SUITE_P(
    Replies, CompletionParsing,
    ::testing::Values(
        CompletionCase{"Text", R"({"choices":[{"message":{"content":"hi"}}]})", true, "hi"},
        CompletionCase{"NotJson", "<html>bad gateway</html>", false, ""},
        CompletionCase{"NoChoices", R"({"choices":[]})", false, ""},
        CompletionCase{"BlankText", R"({"choices":[{"message":{"content":"  "}}]})", false, ""},
        CompletionCase{"NullText", R"({"choices":[{"message":{"content":null}}]})", false, ""},
        CompletionCase{"OddUsage",
                       R"({"choices":[{"message":{"content":"x"}}],"usage":{"prompt_tokens":"a"}})",
                       true, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first feed holds a comment line and half an event; the rest arrives with CRLF separators,
// then a delta without content that adds nothing, and done() turns true only once "[DONE]" is
// whole.
TEST(StreamParser, EventsSplitAcrossReadsAreJoined) {
    shop::ChatResult result;
    std::string seen;
    shop::StreamParser parser(result, [&](std::string_view piece) { seen += piece; });
    parser.feed(": keep-alive\n\ndata: {\"choices\":[{\"delta\":{\"con");
    parser.feed("tent\":\"ab\"}}]}\r\n\r\ndata: {\"choices\":[{\"delta\":{}}]}\n\n");
    parser.feed("data: [DO");
    EXPECT_FALSE(parser.done());
    parser.feed("NE]\n\n");
    EXPECT_TRUE(parser.done());
    EXPECT_EQ(result.text, "ab");
    EXPECT_EQ(seen, "ab");
}

}  // namespace
}  // namespace lumora::testing
