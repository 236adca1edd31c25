// One row per call to a model, and the console's summaries of them:
//
//   settings.getUsageStats → {totalCalls, totalTokens, cacheReadTokens,
//       totalCost, costByCurrency: [{currency, totalCost, dayCost}],
//       providerUsage: [{provider, totalCalls, successCalls, totalTokens,
//       totalCost, currency}], sourceBreakdown: [{source, calls, tokens}],
//       countryBreakdown: [{country, totalCalls, totalTokens}]}
//       (dayCost: since the start of the current UTC day)
//   settings.getUsageCalendarSummary {year, month} → {days: [{date,
//       totalCalls}], hours: [{hour: "MM/DD HH:00", inputTokens,
//       outputTokens, cacheReadTokens, cost}], hoursBySource: [{hour,
//       source, totalTokens}]}, all in UTC
//   settings.getUsageDay {date: "YYYY-MM-DD"} → {totalCalls, successCalls,
//       cost, totalTokens, cacheReadTokens, cacheWriteTokens}
//   settings.getUsageHistory {page (from 0), limit} → {logs, total}, newest
//       first, without step_prompt
//   settings.getUsageLogDetail {id} → {step_prompt} (null when not kept)
//
// Costs leave the service as decimal amounts of their currency.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr int kUsageRunning = 0;
inline constexpr int kUsageSuccess = 1;
inline constexpr int kUsageError = 2;

struct UsageRow {
    std::string run_id;
    std::string task;
    std::string source;
    std::int64_t created_at = 0;
    int status = kUsageSuccess;
    std::int64_t steps = 1;
    std::optional<std::string> source_ip;
    std::string model;
    std::string provider;
    std::int64_t input_tokens = 0;
    std::int64_t output_tokens = 0;
    std::int64_t cache_read_tokens = 0;
    std::int64_t cost_micros = 0;
    std::string currency = "¥";
    std::int64_t duration_ms = 0;
    std::optional<std::int64_t> first_token_ms;
    std::optional<std::string> error;
    std::optional<std::string> step_prompt;
};

void record_usage(store::Database& db, const UsageRow& row);

wire::Value usage_stats(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value usage_calendar(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value usage_day(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value usage_history(store::Database& db, const rpc::InputReader& in, std::int64_t now);
wire::Value usage_log_detail(store::Database& db, const rpc::InputReader& in, std::int64_t now);

}  // namespace lumora::shop
