// The usage summaries over logged calls: totals, the calendar month in UTC
// hours, one day, and the history with each call's prompt.
#include "shop/ai_usage.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "admin_console_fixture.hpp"
#include "shop/ai_procedures.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// 2026-12-16 02:00 UTC is kShopMorning, the fixture's "now".
constexpr std::int64_t kHour = 3'600'000;

// Fixture with three logged calls around kShopMorning. The first is a successful support call a
// day and an hour earlier, and the second is a support call with status 2 half an hour earlier.
// The third is a successful prompt_translate call fifteen minutes later, the only one with cache
// reads and with a "$" cost.
class AiUsageTest : public ConsoleTest {
protected:
    AiUsageTest() {
        // The settings.* usage procedures must be registered before staff_call can reach them.
        shop::register_ai_procedures(shop_.router(), shop_.runtime_ptr());
        // 25 hours before 02:00 is 01:00 on the previous UTC day, so this row is that day's only
        // call and falls in its 01:00 hour.
        log({.source = "support",
             .created_at = kShopMorning - 25 * kHour,
             .status = 1,
             .provider = "DeepSeek",
             .input_tokens = 100,
             .output_tokens = 20,
             .cost_micros = 1'500'000,
             .currency = "¥",
             .step_prompt = "[{\"role\":\"user\"}]"});
        // 01:30 on the same day, so it lands in the 01:00 hour bucket. Status 2 is not counted as
        // a success, so DeepSeek shows one successful call out of two.
        log({.source = "support",
             .created_at = kShopMorning - kHour / 2,
             .status = 2,
             .provider = "DeepSeek",
             .cost_micros = 0,
             .currency = "¥"});
        // 02:15 falls in the 02:00 hour. Its cost of 0.25 is the day's whole cost, because the
        // other call that day costs 0.
        log({.source = "prompt_translate",
             .created_at = kShopMorning + kHour / 4,
             .status = 1,
             .provider = "OpenAI",
             .input_tokens = 50,
             .output_tokens = 30,
             .cache_read_tokens = 10,
             .cost_micros = 250'000,
             .currency = "$"});
    }
    // Every field has a default, so each log call names only what it sets through designated
    // initializers. step_prompt stays empty unless given.
    struct Logged {
        std::string source{};
        std::int64_t created_at = 0;
        int status = 0;
        std::string provider{};
        std::int64_t input_tokens = 0;
        std::int64_t output_tokens = 0;
        std::int64_t cache_read_tokens = 0;
        std::int64_t cost_micros = 0;
        std::string currency{};
        std::optional<std::string> step_prompt{};
    };
    void log(const Logged& l) {
        shop::UsageRow row;
        // run_id is derived from created_at, which keeps it distinct here because no two logged
        // times are equal.
        row.run_id = "run-" + std::to_string(l.created_at);
        row.source = l.source;
        row.created_at = l.created_at;
        row.status = l.status;
        row.provider = l.provider;
        row.model = "m";
        row.input_tokens = l.input_tokens;
        row.output_tokens = l.output_tokens;
        row.cache_read_tokens = l.cache_read_tokens;
        row.cost_micros = l.cost_micros;
        row.currency = l.currency;
        row.step_prompt = l.step_prompt;
        db([&](store::Database& d) { shop::record_usage(d, row); });
    }
    // Prefixes the procedure with "settings." and turns the wire reply into JSON for comparison.
    json call(const std::string& procedure,
              std::vector<std::pair<std::string, wire::Value>> input = {}) {
        return wire::to_json(staff_call("settings." + procedure, input_object(std::move(input))));
    }
};

// Tokens add input and output: 100 + 20 + 0 + 50 + 30 = 200, with the 10 cache reads reported
// apart. totalCost adds the amounts across currencies, 1.5 + 0.25 = 1.75, while costByCurrency
// keeps them apart. The "¥" day cost is 0 because its only costed call was the previous day.
TEST_F(AiUsageTest, StatsAddUpEveryCallWithTodaysCostPerCurrency) {
    const json stats = call("getUsageStats");
    EXPECT_EQ(stats["totalCalls"], 3);
    EXPECT_EQ(stats["totalTokens"], 200);
    EXPECT_EQ(stats["cacheReadTokens"], 10);
    EXPECT_DOUBLE_EQ(stats["totalCost"].get<double>(), 1.75);
    EXPECT_EQ(stats["costByCurrency"],
              json::parse(R"([{"currency":"$","totalCost":0.25,"dayCost":0.25},
                              {"currency":"¥","totalCost":1.5,"dayCost":0}])"));
    EXPECT_EQ(stats["sourceBreakdown"], json::parse(R"([{"source":"support","calls":2,"tokens":120},
                              {"source":"prompt_translate","calls":1,"tokens":80}])"));
    // DeepSeek shows one success: its status 2 call is counted as a call but not as a success.
    EXPECT_EQ(stats["providerUsage"][0]["provider"], "DeepSeek");
    EXPECT_EQ(stats["providerUsage"][0]["successCalls"], 1);
}

// Days and hours are bucketed in UTC. This gives one call on the previous day and two on
// kShopMorning's day, in hours 01:00 and 02:00, plus the previous day's 01:00.
TEST_F(AiUsageTest, TheCalendarMonthHasItsDaysAndUtcHours) {
    const json month =
        call("getUsageCalendarSummary", {{"year", wire::Value(2026)}, {"month", wire::Value(12)}});
    EXPECT_EQ(month["days"], json::parse(R"([{"date":"2026-12-15","totalCalls":1},
                                             {"date":"2026-12-16","totalCalls":2}])"));
    std::vector<std::string> hours;
    for (const json& h : month["hours"]) {
        hours.push_back(h["hour"]);
    }
    EXPECT_EQ(hours, (std::vector<std::string>{"12/15 01:00", "12/16 01:00", "12/16 02:00"}));
    EXPECT_EQ(month["hours"][2]["cacheReadTokens"], 10);
    EXPECT_EQ(month["hoursBySource"][2],
              json({{"hour", "12/16 02:00"}, {"source", "prompt_translate"}, {"totalTokens", 80}}));
    // A month with no logged calls answers an empty days array rather than an error.
    EXPECT_EQ(call("getUsageCalendarSummary",
                   {{"year", wire::Value(2026)}, {"month", wire::Value(11)}})["days"],
              json::array());
}

// The day covers the status 2 support call and the translation. That gives two calls and one
// success, a cost of 0 + 0.25, and only the translation's 80 tokens and 10 cache reads.
TEST_F(AiUsageTest, ADayCountsItsCallsAndSuccesses) {
    EXPECT_EQ(call("getUsageDay", {{"date", wire::Value("2026-12-16")}}),
              json({{"totalCalls", 2},
                    {"successCalls", 1},
                    {"cost", 0.25},
                    {"totalTokens", 80},
                    {"cacheReadTokens", 10},
                    {"cacheWriteTokens", 0}}));
    // A day that does not exist in its month is refused as BAD_REQUEST instead of rolling over.
    EXPECT_EQ(
        staff_refusal("settings.getUsageDay", input_object({{"date", wire::Value("2026-02-30")}})),
        "BAD_REQUEST");
}

// Pages are zero-based and newest first. With limit 2, page 0 holds the translation and the 01:30
// call, and page 1 holds the oldest call, the only one with a step prompt. The list leaves
// step_prompt out, and it is fetched by id. An unknown id gives NOT_FOUND.
TEST_F(AiUsageTest, HistoryPagesNewestFirstAndTheDetailHoldsThePrompt) {
    const json first =
        call("getUsageHistory", {{"page", wire::Value(0)}, {"limit", wire::Value(2)}});
    EXPECT_EQ(first["total"], 3);
    ASSERT_EQ(first["logs"].size(), 2U);
    EXPECT_EQ(first["logs"][0]["source"], "prompt_translate");
    EXPECT_EQ(first["logs"][0]["total_tokens"], 80);
    EXPECT_EQ(first["logs"][0]["currency"], "$");
    EXPECT_FALSE(first["logs"][0].contains("step_prompt"));
    const json second =
        call("getUsageHistory", {{"page", wire::Value(1)}, {"limit", wire::Value(2)}});
    ASSERT_EQ(second["logs"].size(), 1U);
    const std::int64_t oldest = second["logs"][0]["id"];
    EXPECT_EQ(call("getUsageLogDetail", {{"id", wire::Value(oldest)}}),
              json({{"step_prompt", "[{\"role\":\"user\"}]"}}));
    EXPECT_EQ(staff_refusal("settings.getUsageLogDetail", input_object({{"id", wire::Value(999)}})),
              "NOT_FOUND");
}

}  // namespace
}  // namespace lumora::testing
